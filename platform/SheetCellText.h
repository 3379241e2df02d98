#pragma once
// Renders sheet cells as a Japanese-locale spreadsheet shows them in its Unicode-text export:
// numbers in General (up to 15 significant digits, no trailing zeros) or their simple number
// format, dates and times through their date format (2024/1/5, 13:05, 令和6年1月5日), booleans
// as TRUE/FALSE.
#include <QString>

namespace SheetCellText {
// The format code of a built-in number format id, as the Japanese locale defines it;
// "General" for ids without one.
QString BuiltInFormat(int id);
// True when the format code shows a date or a time.
bool IsDateFormat(const QString& code);
// A number in the General format.
QString General(double value);
// A number through its format code (dates and times included). Serial dates count from
// 1900 (with its fictitious 29 February) or from 1904.
QString Format(double value, const QString& code, bool date1904);
// An ISO 8601 date-time ("2024-01-05T13:05:00") as a serial number; false when it is not one.
bool IsoToSerial(const QString& iso, bool date1904, double* serial);
// Calendar date and time to a serial number.
double ToSerial(int year, int month, int day, int hour, int minute, double second, bool date1904);
inline QString Boolean(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
// Decodes the "_xHHHH_" escapes with which workbook XML stores control characters.
QString DecodeEscapes(const QString& text);
} // namespace SheetCellText
