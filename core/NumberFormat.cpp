#include "core/NumberFormat.h"

QString FormatThousands(qint64 number)
{
    const QString digits = QString::number(number);
    // A sign is not a digit: no comma goes between it and the number.
    const qsizetype first = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out = digits;
    for (qsizetype i = digits.size() - 3; i > first; i -= 3)
        out.insert(i, QLatin1Char(','));
    return out;
}
