#pragma once
// Renders sheet cells as a Japanese-locale spreadsheet shows them in its Unicode-text export:
// numbers in General (at most eleven characters besides the sign; a whole number of up to
// fifteen digits whole) or through their number format, dates and times through their date
// format (2024/1/5, 13:05, 令和6年1月5日), texts through the format's text section, booleans as
// TRUE/FALSE. Numbers are rounded on their fifteen significant decimal digits.
//
// A format code has up to four sections separated by ";": without conditions the first shows
// positive numbers (and all numbers when it is alone), the second negative ones without their
// sign, the third zero, the fourth text. Conditions in brackets ("[<0]", "[>=1000]") on the first
// two sections choose among the first three instead. A last section holding "@" is the text
// section. Within a section: colour tags are ignored; "[$¥-411]" writes its symbol and its
// locale (411 is Japanese) picks Japanese month, weekday and AM/PM names; "[$-F800]" and
// "[$-F400]" are the Japanese system long date and time; "[DBNum1]" to "[DBNum3]" write digits as
// kanji, formal kanji or full-width digits (General and one-letter date fields with place
// units: 千二百三十四, 十二月); commas after the last digit placeholder divide by 1000 each.
// Literal text between digit placeholders stays where it stands (000-0000, 0"万"0000).
// "[$-ja-JP-x-gannen]" writes the first year of an era as 元.
// "[$-1030411]" (digits, calendar and locale in one id, as LibreOffice writes its era formats)
// is the Japanese era calendar with Latin digits; the digits 1B, 1C and 1D of a Japanese id
// ("[$-1B000411]", "[$-1D030411]") are the numerals of [DBNum1], [DBNum2] and [DBNum3].
// A code with a part the engine cannot show (an unknown tag or letter, a date in a locale other
// than Japanese or English, more than four sections, a condition on the third section, an
// unclosed quote or bracket) leaves the value in General and reports that through *rendered.
// Where General would show a number that the code shows otherwise than in Latin digits or the
// Gregorian or Japanese era calendar, the code is refused (Refuses): its cells are not to be
// read at all.
#include <QString>

namespace SheetCellText {
// The format code of a built-in number format id, as the Japanese locale defines it;
// "General" for ids without one.
QString BuiltInFormat(int id);
// True when the format code's first section shows a date or a time.
bool IsDateFormat(const QString& code);
// A number in the General format.
QString General(double value);
// A number through its format code (dates and times included). Serial dates count from
// 1900 (with its fictitious 29 February) or from 1904. *rendered, when given, is false when
// the code could not be rendered and the number came out in General.
QString Format(double value, const QString& code, bool date1904, bool* rendered = nullptr);
// True when the code shows numbers in digits or a calendar the engine cannot show (a locale id's
// digit or calendar part it does not know, a year field of the era calendar): Format gives them
// in General, which shows another value.
bool Refuses(const QString& code);
// A text through its format code's text section; unchanged when the code has none or could
// not be rendered (*rendered false).
QString FormatText(const QString& text, const QString& code, bool* rendered = nullptr);
// An ISO 8601 date-time ("2024-01-05T13:05:00") as a serial number; false when it is not one.
bool IsoToSerial(const QString& iso, bool date1904, double* serial);
// Calendar date and time to a serial number.
double ToSerial(int year, int month, int day, int hour, int minute, double second, bool date1904);
inline QString Boolean(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
// Decodes the "_xHHHH_" escapes with which workbook XML stores control characters.
QString DecodeEscapes(const QString& text);
} // namespace SheetCellText
