#include "core/NumberFormat.h"

#include <algorithm>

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

void AppendNumber(QString& out, qint64 number)
{
    char16_t digits[24];
    int count = 0;
    // Negated as unsigned, so that the smallest number has its digits too.
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0)
        digits[count++] = u'-';
    std::reverse(digits, digits + count);
    out.append(QStringView(digits, count));
}
