#pragma once
#include <QString>

// Decimal text with "," every three digits from the right: 1234567 gives "1,234,567".
QString FormatThousands(qint64 number);
// Appends the decimal text of a number (as QString::number writes it) without a temporary string.
void AppendNumber(QString& out, qint64 number);
