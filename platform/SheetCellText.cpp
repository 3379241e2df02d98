#include "platform/SheetCellText.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr qint64 kMsPerDay = 86400000;
constexpr double kMaxSerial = 2958466.0; // 10000/1/1

// Splits a format code into its sections at ";" outside quotes, escapes and brackets.
QStringList Sections(const QString& code)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' && i + 1 < code.size()) {
            cur += c;
            cur += code[++i];
            continue;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// One piece of a format section: literal text or a field.
struct Token {
    enum Kind { Literal, Year, Month, Minute, Day, Hour, Second, ElapsedH, ElapsedM, ElapsedS,
                AmPm, Frac, Era, EraYear, JWeekday, Unknown } kind;
    int count = 0;
    QString text;
};

int RunLength(const QString& s, qsizetype i, QChar lower)
{
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == lower)
        ++n;
    return n;
}

// Reads literal text at i ("..", \x, _x, *x, !x); returns false when s[i] starts none.
bool ReadLiteral(const QString& s, qsizetype& i, QString* text)
{
    const QChar c = s[i];
    if (c == u'"') {
        const qsizetype end = s.indexOf(u'"', i + 1);
        const qsizetype stop = end < 0 ? s.size() : end;
        *text += s.mid(i + 1, stop - i - 1);
        i = stop + 1;
        return true;
    }
    if ((c == u'\\' || c == u'!') && i + 1 < s.size()) {
        *text += s[i + 1];
        i += 2;
        return true;
    }
    if (c == u'_' && i + 1 < s.size()) {
        *text += u' ';
        i += 2;
        return true;
    }
    if (c == u'*' && i + 1 < s.size()) {
        i += 2;
        return true;
    }
    return false;
}

QVector<Token> Tokenize(const QString& s)
{
    QVector<Token> out;
    auto literal = [&out](const QString& t) {
        if (!out.isEmpty() && out.back().kind == Token::Literal)
            out.back().text += t;
        else
            out.push_back({Token::Literal, 0, t});
    };
    qsizetype i = 0;
    while (i < s.size()) {
        QString text;
        if (ReadLiteral(s, i, &text)) {
            if (!text.isEmpty())
                literal(text);
            continue;
        }
        const QChar c = s[i];
        const QChar l = c.toLower();
        if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i);
            const QString inner = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1).toLower();
            i = end < 0 ? s.size() : end + 1;
            if (!inner.isEmpty() && RunLength(inner, 0, inner[0]) == inner.size()) {
                if (inner[0] == u'h')
                    out.push_back({Token::ElapsedH, int(inner.size()), {}});
                else if (inner[0] == u'm')
                    out.push_back({Token::ElapsedM, int(inner.size()), {}});
                else if (inner[0] == u's')
                    out.push_back({Token::ElapsedS, int(inner.size()), {}});
            }
            continue;
        }
        if (l == u'a') {
            const QString rest = s.mid(i, 5).toLower();
            if (rest == u"am/pm") {
                out.push_back({Token::AmPm, 5, {}});
                i += 5;
                continue;
            }
            if (rest.startsWith(u"a/p")) {
                out.push_back({Token::AmPm, 3, {}});
                i += 3;
                continue;
            }
            const int n = RunLength(s, i, u'a');
            if (n >= 3) {
                out.push_back({Token::JWeekday, n, {}});
                i += n;
                continue;
            }
        }
        static const QString kFieldLetters = QStringLiteral("ymdhseg");
        if (kFieldLetters.contains(l)) {
            const int n = RunLength(s, i, l);
            Token::Kind k = Token::Year;
            switch (l.unicode()) {
            case u'm': k = Token::Month; break;
            case u'd': k = Token::Day; break;
            case u'h': k = Token::Hour; break;
            case u's': k = Token::Second; break;
            case u'e': k = Token::EraYear; break;
            case u'g': k = Token::Era; break;
            default: break;
            }
            out.push_back({k, n, {}});
            i += n;
            continue;
        }
        if (c == u'.' && !out.isEmpty() && (out.back().kind == Token::Second || out.back().kind == Token::ElapsedS)) {
            const int n = RunLength(s, i + 1, u'0');
            if (n > 0) {
                out.push_back({Token::Frac, n, {}});
                i += n + 1;
                continue;
            }
        }
        if (c.unicode() < 128 && c.isLetter())
            out.push_back({Token::Unknown, 1, QString(c)}); // a letter the spreadsheet shows only quoted
        else
            literal(QString(c));
        ++i;
    }
    // "m" means minutes right after an hour or right before a second.
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (out[k].kind != Token::Month || out[k].count > 2)
            continue;
        qsizetype p = k - 1;
        while (p >= 0 && out[p].kind == Token::Literal)
            --p;
        qsizetype n = k + 1;
        while (n < out.size() && out[n].kind == Token::Literal)
            ++n;
        const bool afterHour = p >= 0 && (out[p].kind == Token::Hour || out[p].kind == Token::ElapsedH);
        const bool beforeSecond = n < out.size() && (out[n].kind == Token::Second || out[n].kind == Token::ElapsedS);
        if (afterHour || beforeSecond)
            out[k].kind = Token::Minute;
    }
    return out;
}

QString Pad(qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// The numerals of [DBNum1], [DBNum2] and [DBNum3] as the Japanese locale writes them.
enum Numerals { kArabic = 0, kKanji = 1, kFormalKanji = 2, kFullWidth = 3 };

// An ASCII digit as one numeral.
QChar Numeral(QChar digit, int numerals)
{
    static const char16_t* const kDigits[] = {u"0123456789", u"〇一二三四五六七八九", u"〇壱弐参四伍六七八九",
                                              u"０１２３４５６７８９"};
    return QChar(kDigits[numerals][digit.unicode() - u'0']);
}

// Each ASCII digit of the text as one numeral.
QString DigitByDigit(const QString& text, int numerals)
{
    if (numerals == kArabic)
        return text;
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9')
            c = Numeral(c, numerals);
    return out;
}

// A whole number (its decimal digits) in kanji with place units: groups of four digits under
// 万, 億 and 兆, within a group 千, 百 and 十. Plain kanji leave out the 一 before 十, 百 and 千
// (千二百, 一万); formal kanji keep it (壱阡弐百). Full-width numerals go digit by digit.
QString Positional(const QString& digits, int numerals)
{
    if (numerals != kKanji && numerals != kFormalKanji)
        return DigitByDigit(digits, numerals);
    const bool formal = numerals == kFormalKanji;
    static const char16_t* const kUnits[2][3] = {{u"十", u"百", u"千"}, {u"拾", u"百", u"阡"}};
    static const char16_t* const kGroups[2][4] = {{u"", u"万", u"億", u"兆"}, {u"", u"萬", u"億", u"兆"}};
    const qsizetype n = digits.size();
    if (n > 16)
        return DigitByDigit(digits, numerals);
    QString out;
    for (qsizetype group = (n - 1) / 4; group >= 0; --group) {
        QString part;
        for (int place = 3; place >= 0; --place) {
            const qsizetype pos = n - 1 - (group * 4 + place);
            const int d = pos < 0 ? 0 : digits[pos].digitValue();
            if (d <= 0)
                continue;
            if (place == 0 || d != 1 || formal)
                part += DigitByDigit(QString::number(d), numerals);
            if (place > 0)
                part += QString::fromUtf16(kUnits[formal][place - 1]);
        }
        if (!part.isEmpty())
            out += part + QString::fromUtf16(kGroups[formal][group]);
    }
    return out.isEmpty() ? DigitByDigit(QStringLiteral("0"), numerals) : out;
}

// A number in General with the section's numerals: kanji show the whole part with place units.
QString GeneralWith(double v, int numerals)
{
    const QString text = SheetCellText::General(v);
    if (numerals != kKanji && numerals != kFormalKanji)
        return DigitByDigit(text, numerals);
    if (text.contains(u'E'))
        return DigitByDigit(text, numerals);
    const bool negative = text.startsWith(u'-');
    const QString unsignedText = negative ? text.mid(1) : text;
    const qsizetype point = unsignedText.indexOf(u'.');
    QString out = Positional(unsignedText.left(point), numerals);
    if (point >= 0)
        out += DigitByDigit(unsignedText.mid(point), numerals);
    return negative ? u'-' + out : out;
}

// A condition in brackets ("[<0]", "[>=1000]").
struct Condition {
    enum Op { None, Lt, Le, Gt, Ge, Eq, Ne } op = None;
    double limit = 0;

    bool Holds(double v) const
    {
        switch (op) {
        case Lt: return v < limit;
        case Le: return v <= limit;
        case Gt: return v > limit;
        case Ge: return v >= limit;
        case Eq: return v == limit;
        case Ne: return v != limit;
        case None: break;
        }
        return true;
    }
    // A section for negative numbers shows them without their minus sign.
    bool TakesNegatives() const { return limit == 0 && (op == Lt || op == Le); }
    bool TakesPositives() const { return limit == 0 && (op == Gt || op == Ge); }
};

bool ReadCondition(const QString& tag, Condition* condition)
{
    static const struct {
        const char* text;
        Condition::Op op;
    } kOps[] = {{"<=", Condition::Le}, {">=", Condition::Ge}, {"<>", Condition::Ne},
                {"<", Condition::Lt},  {">", Condition::Gt},  {"=", Condition::Eq}};
    for (const auto& k : kOps) {
        const QLatin1String text(k.text);
        if (!tag.startsWith(text))
            continue;
        bool ok = false;
        const double limit = tag.mid(text.size()).trimmed().toDouble(&ok);
        if (ok)
            *condition = {k.op, limit};
        return ok;
    }
    return false;
}

bool IsColour(const QString& lowerTag)
{
    static const QStringList kNames = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow",
                                       "黒", "青", "水", "緑", "紫", "赤", "白", "黄"};
    if (kNames.contains(lowerTag))
        return true;
    bool ok = false;
    const int n = lowerTag.startsWith(QLatin1String("color")) ? lowerTag.mid(5).toInt(&ok) : 0;
    return ok && n >= 1 && n <= 56;
}

// A digit section laid out once: literal texts, integer placeholders, the point and decimal
// placeholders in the order the code puts them.
struct DigitItem {
    enum Kind { Text, Integer, Point, Decimal, General } kind;
    QChar placeholder; // 0, # or ?
    QString text;
};

struct DigitLayout {
    enum Shape { Plain, Scientific, Fraction, Unknown } shape = Plain;
    QVector<DigitItem> items;
    QString integers, decimals; // the placeholders of each part
    int shift = 0;              // decimal places the number moves: +2 per "%", -3 per scaling comma
    bool grouping = false;
    bool general = false;
    bool digits = false; // any placeholder, point or "General"; otherwise only text
};

// One section of a format code with its bracketed tags resolved: colours dropped, a currency
// symbol turned into literal text, the condition, numerals and locale kept apart. Elapsed-time
// fields ([h], [mm], [ss]) stay in the body. What a number needs from the body is worked out once
// per code: whether it is a date, General, its date fields or its digit layout.
struct Section {
    QString body;
    Condition condition;
    int numerals = kArabic;
    bool japanese = false;       // a Japanese locale tag: Japanese month, weekday and AM/PM names
    bool gannen = false;         // the first year of an era is written 元
    bool foreignNames = false;   // a locale whose names and eras the engine does not know
    bool foreignDigits = false;  // a locale id's digits that the engine does not write
    bool foreignCalendar = false; // a locale id's calendar that the engine does not know
    bool eraCalendar = false;    // the Japanese era calendar, whose years only era fields show
    bool renderable = true;
    bool date = false;
    bool general = false;
    QVector<Token> tokens; // of a date section
    DigitLayout layout;    // of a digit section
};

// A locale tag "[$symbol-locale]". The system long date and time ids stand for the Japanese
// locale's own formats, whatever the section says. Japanese and English locales are known (the
// engine's names are English ones); another locale only matters where it names months, days or
// eras. A hexadecimal locale id may carry its digits in its top byte (0 the locale's own, 1
// Latin ones, and for the Japanese locale 0x1B, 0x1C and 0x1D the numerals of [DBNum1],
// [DBNum2] and [DBNum3], as LibreOffice writes those tags: [$-1B000411]) and its calendar in the
// next (0 the locale's own, 1 Gregorian, 3 the Japanese era calendar, which LibreOffice writes
// for its era formats: [$-1030411]); the engine writes those digits and the Gregorian and
// Japanese era calendars.
void ReadLocaleTag(const QString& tag, Section* s, int* system)
{
    const qsizetype dash = tag.indexOf(u'-');
    for (const QChar c : tag.mid(1, dash < 0 ? -1 : dash - 1))
        s->body += u'\\' + QString(c);
    const QString locale = dash < 0 ? QString() : tag.mid(dash + 1).toLower();
    bool hex = false;
    const uint full = locale.toUInt(&hex, 16);
    const uint id = full & 0xFFFF;
    if (locale == u"x-sysdate" || (hex && id == 0xF800))
        *system = 1;
    else if (locale == u"x-systime" || (hex && id == 0xF400))
        *system = 2;
    if ((hex && id == 0x411) || locale == u"ja" || locale.startsWith(u"ja-") || *system != 0)
        s->japanese = true;
    s->gannen = locale == u"ja-jp-x-gannen";
    const bool english = hex ? (id & 0x3FF) == 0x09 : locale == u"en" || locale.startsWith(u"en-");
    s->foreignNames = !locale.isEmpty() && !s->japanese && !english;
    const uint digits = hex ? full >> 24 : 0;
    const uint calendar = hex ? (full >> 16) & 0xFF : 0;
    if (s->japanese && digits >= 0x1B && digits <= 0x1D)
        s->numerals = kKanji + int(digits - 0x1B);
    else
        s->foreignDigits = digits > 1;
    s->eraCalendar = calendar == 3 && s->japanese;
    s->foreignCalendar = calendar > 1 && !s->eraCalendar;
}

Section ParseSection(const QString& text)
{
    Section s;
    int system = 0;
    for (qsizetype i = 0; i < text.size() && s.renderable;) {
        const QChar c = text[i];
        if (c == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            s.renderable = end > i;
            s.body += text.mid(i, end + 1 - i);
            i = end + 1;
        } else if ((c == u'\\' || c == u'!' || c == u'_' || c == u'*') && i + 1 < text.size()) {
            s.body += text.mid(i, 2);
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = text.indexOf(u']', i + 1);
            if (end < 0) {
                s.renderable = false;
                break;
            }
            const QString tag = text.mid(i + 1, end - i - 1);
            const QString lower = tag.toLower();
            i = end + 1;
            const QChar first = lower.isEmpty() ? QChar() : lower[0];
            if ((first == u'h' || first == u'm' || first == u's') && RunLength(lower, 0, first) == lower.size()) {
                s.body += u'[' + tag + u']';
            } else if (first == u'$') {
                ReadLocaleTag(tag, &s, &system);
            } else if (lower.startsWith(QLatin1String("dbnum"))) {
                bool ok = false;
                s.numerals = lower.mid(5).toInt(&ok);
                s.renderable = ok && s.numerals >= kKanji && s.numerals <= kFullWidth;
            } else if (first == u'<' || first == u'>' || first == u'=') {
                s.renderable = s.condition.op == Condition::None && ReadCondition(tag, &s.condition);
            } else {
                s.renderable = IsColour(lower);
            }
        } else {
            s.body += c;
            ++i;
        }
    }
    if (system == 1)
        s.body = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    else if (system == 2)
        s.body = QStringLiteral("h:mm:ss");
    return s;
}

// The text outside quotes and escapes, lowercased; *literal tells whether there was any inside.
QString PlainText(const QString& body, bool* literal = nullptr)
{
    QString plain;
    bool any = false;
    for (qsizetype i = 0; i < body.size();) {
        QString text;
        if (ReadLiteral(body, i, &text))
            any = true;
        else
            plain += body[i++];
    }
    if (literal)
        *literal = any;
    return plain.toLower();
}

// The section that shows a number, and whether its minus sign is written. Without conditions:
// one section for all, the second for negatives, the third for zero. With conditions: the first
// section whose condition holds (a second section without one takes everything else; with a
// third, it takes the negatives), then the third; a section kept for negatives drops the sign.
struct Choice {
    const Section* section = nullptr;
    bool sign = false;
};

Choice Choose(const QVector<Section>& sections, double v)
{
    const qsizetype n = sections.size();
    const bool conditional = std::any_of(sections.begin(), sections.end(),
                                         [](const Section& s) { return s.condition.op != Condition::None; });
    if (!conditional) {
        if (n == 1 || v > 0 || (v == 0 && n == 2))
            return {&sections[0], v < 0};
        return v < 0 ? Choice{&sections[1], false} : Choice{&sections[2], false};
    }
    Condition first = sections[0].condition;
    if (first.op == Condition::None)
        first = {Condition::Ge, 0};
    Condition second = n >= 2 ? sections[1].condition : Condition{};
    if (n == 3 && second.op == Condition::None)
        second = {Condition::Lt, 0};
    if (first.Holds(v))
        return {&sections[0], v < 0 && !first.TakesNegatives()};
    if (n >= 2 && second.Holds(v)) {
        const bool negatives = second.op == Condition::None ? first.TakesPositives() : second.TakesNegatives();
        return {&sections[1], v < 0 && !negatives};
    }
    if (n == 3)
        return {&sections[2], v < 0};
    return {};
}

struct Era {
    QDate start;
    const char16_t* letter;
    const char16_t* shortName;
    const char16_t* name;
};

const Era* FindEra(const QDate& d)
{
    static const Era kEras[] = {
        {QDate(2019, 5, 1), u"R", u"令", u"令和"},
        {QDate(1989, 1, 8), u"H", u"平", u"平成"},
        {QDate(1926, 12, 25), u"S", u"昭", u"昭和"},
        {QDate(1912, 7, 30), u"T", u"大", u"大正"},
        {QDate(1868, 9, 8), u"M", u"明", u"明治"},
    };
    for (const Era& e : kEras)
        if (d >= e.start)
            return &e;
    return nullptr;
}

// A date or time through a section; numbers of its fields in the section's numerals (one-letter
// fields with kanji place units, padded fields and years digit by digit). A letter that is no
// field clears *ok.
QString FormatDate(double serial, const Section& section, bool date1904, bool* ok)
{
    const QVector<Token>& tokens = section.tokens;
    int fracDigits = 0;
    bool ampm = false;
    for (const Token& t : tokens) {
        if (t.kind == Token::Frac)
            fracDigits = std::min(3, t.count);
        if (t.kind == Token::AmPm)
            ampm = true;
    }
    const qint64 unit = fracDigits == 0 ? 1000 : fracDigits == 1 ? 100 : fracDigits == 2 ? 10 : 1;
    const qint64 ms = std::llround(serial * kMsPerDay / unit) * unit;
    const qint64 days = ms / kMsPerDay;
    const qint64 msOfDay = ms % kMsPerDay;
    QDate date;
    int day = 0; // 1900/1/0 and 1900/2/29 exist only in the 1900 system
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        date = QDate(1900, 1, 1);
    } else if (days == 60) {
        date = QDate(1900, 2, 28);
        day = 29;
    } else {
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    if (!date1904 && days == 0)
        day = 0;
    else if (day == 0)
        day = date.day();
    const int hour = int(msOfDay / 3600000);
    const int minute = int(msOfDay / 60000 % 60);
    const int second = int(msOfDay / 1000 % 60);
    const int milli = int(msOfDay % 1000);
    const Era* era = FindEra(date);
    const int numerals = section.numerals;
    const auto field = [numerals](qint64 v, int width) {
        const QString digits = Pad(v, width);
        return width == 1 ? Positional(digits, numerals) : DigitByDigit(digits, numerals);
    };
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                          "August", "September", "October", "November", "December"};
    static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static const char16_t* const kJDays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const QString jDay = QString::fromUtf16(kJDays[date.dayOfWeek() - 1]);
    QString out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Literal: out += t.text; break;
        case Token::Year:
            out += DigitByDigit(t.count <= 2 ? Pad(date.year() % 100, 2) : QString::number(date.year()), numerals);
            break;
        case Token::Month: {
            if (t.count <= 2) {
                out += field(date.month(), t.count);
            } else if (section.japanese) {
                out += field(date.month(), 1) + (t.count == 5 ? QString() : QStringLiteral("月"));
            } else {
                const QString name = QString::fromLatin1(kMonths[date.month() - 1]);
                out += t.count == 3 ? name.left(3) : t.count == 4 ? name : name.left(1);
            }
            break;
        }
        case Token::Day: {
            const QString name = QString::fromLatin1(kDays[date.dayOfWeek() - 1]);
            if (t.count <= 2)
                out += field(day, t.count);
            else if (section.japanese)
                out += t.count == 3 ? jDay : jDay + QStringLiteral("曜日");
            else
                out += t.count == 3 ? name.left(3) : name;
            break;
        }
        case Token::JWeekday:
            out += jDay;
            if (t.count >= 4)
                out += QStringLiteral("曜日");
            break;
        case Token::Hour: {
            const int h = ampm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += field(h, std::min(t.count, 2));
            break;
        }
        case Token::Minute: out += field(minute, std::min(t.count, 2)); break;
        case Token::Second: out += field(second, std::min(t.count, 2)); break;
        case Token::ElapsedH: out += DigitByDigit(Pad(days * 24 + hour, t.count), numerals); break;
        case Token::ElapsedM: out += DigitByDigit(Pad((days * 24 + hour) * 60 + minute, t.count), numerals); break;
        case Token::ElapsedS:
            out += DigitByDigit(Pad(((days * 24 + hour) * 60 + minute) * 60 + second, t.count), numerals);
            break;
        case Token::Frac: out += u'.' + DigitByDigit(Pad(milli, 3).left(t.count), numerals); break;
        case Token::AmPm:
            if (section.japanese && t.count == 5)
                out += hour < 12 ? QStringLiteral("午前") : QStringLiteral("午後");
            else if (t.count == 5)
                out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            else
                out += hour < 12 ? QStringLiteral("A") : QStringLiteral("P");
            break;
        case Token::Era:
            if (era)
                out += QString::fromUtf16(t.count == 1 ? era->letter : t.count == 2 ? era->shortName : era->name);
            break;
        case Token::EraYear: {
            const int y = era ? date.year() - era->start.year() + 1 : date.year();
            out += y == 1 && era && section.gannen ? QStringLiteral("元") : field(y, std::min(t.count, 2));
            break;
        }
        case Token::Unknown: *ok = false; break;
        }
    }
    return out;
}

// A section as pieces: literal text (quoted, escaped, _x as a blank) or one format character;
// colours and conditions in brackets are left out.
struct Piece {
    bool literal;
    QString text;
};

QVector<Piece> Pieces(const QString& section)
{
    QVector<Piece> out;
    qsizetype i = 0;
    while (i < section.size()) {
        QString text;
        if (ReadLiteral(section, i, &text)) {
            if (!text.isEmpty())
                out.push_back({true, text});
        } else if (section[i] == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            i = end < 0 ? section.size() : end + 1;
        } else {
            out.push_back({false, QString(section[i++])});
        }
    }
    return out;
}

bool IsPlaceholder(const Piece& p) { return !p.literal && (p.text == u"0" || p.text == u"#" || p.text == u"?"); }

// Digits against a run of placeholders, aligned to the right: each placeholder left over gives
// "0" for 0, a blank for ? and nothing for #.
QString PadLeft(const QString& digits, const QString& placeholders)
{
    QString out;
    for (qsizetype k = 0; k + digits.size() < placeholders.size(); ++k) {
        if (placeholders[k] == u'0')
            out += u'0';
        else if (placeholders[k] == u'?')
            out += u' ';
    }
    return out + digits;
}

// Decimals, one digit per placeholder: trailing zeros under ? become blanks, under # go.
QString TrimDecimals(QString digits, const QString& placeholders)
{
    for (qsizetype k = digits.size() - 1; k >= 0 && digits[k] == u'0' && placeholders[k] != u'0'; --k) {
        if (placeholders[k] == u'?')
            digits[k] = u' ';
        else
            digits.remove(k, 1);
    }
    return digits;
}

// The digits of v >= 0 as a cell keeps them, its fifteen significant decimal digits without
// trailing zeros, and the decimal exponent of the first one. Every rounding for display starts
// from these, so 1.005 rounds as 1.005 and not as the binary value just below it.
QString CellDigits(double v, int* exponent)
{
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.14e", v); // d.dddddddddddddde[+-]x
    char digits[15];
    digits[0] = buf[0];
    std::copy(buf + 2, buf + 16, digits + 1);
    int size = 15;
    while (size > 1 && digits[size - 1] == '0')
        --size;
    *exponent = n > 17 ? std::atoi(buf + 17) : 0;
    return QString::fromLatin1(digits, size);
}

// A number given by its significant digits (the first at 10^exponent) rounded half away from
// zero to `decimals` places: the whole number of units of the last place, at least decimals + 1
// digits long.
QString Rounded(const QString& digits, int exponent, int decimals)
{
    const qint64 keep = qint64(exponent) + 1 + decimals;
    QString n = keep > 0 ? digits.left(keep).leftJustified(keep, u'0') : QString();
    if (keep >= 0 && keep < digits.size() && digits[keep] >= u'5') {
        qsizetype k = n.size() - 1;
        for (; k >= 0 && n[k] == u'9'; --k)
            n[k] = u'0';
        if (k >= 0)
            n[k] = QChar(n[k].unicode() + 1);
        else
            n.prepend(u'1');
    }
    return n.rightJustified(decimals + 1, u'0');
}

// A number that is not a whole one of up to fifteen digits, as General shows it in its eleven
// characters (the sign aside): fixed with as many decimals as fit (0.333333333, 12345678.9);
// scientific (1.23457E+17, 1.234E-09) where the whole part does not fit, or where a small number
// would show fewer significant digits than in scientific form and not all of them.
QString WithinGeneralWidth(const QString& digits, int exponent)
{
    constexpr int kWidth = 11;
    // Digits of a mantissa with its point beside "E+05" or "E-100".
    const auto mantissaDigits = [](int e) { return kWidth - 1 - (std::abs(e) >= 100 ? 5 : 4); };
    const int scientificDigits = mantissaDigits(exponent);
    if (exponent < kWidth) {
        const int decimals = exponent >= 0 ? std::max(0, kWidth - exponent - 2) : kWidth - 2;
        const QString n = Rounded(digits, exponent, decimals);
        QString whole = n.left(n.size() - decimals);
        QString frac = n.right(decimals);
        while (whole.size() > 1 && whole.startsWith(u'0'))
            whole.remove(0, 1);
        while (frac.endsWith(u'0'))
            frac.chop(1);
        const QString fixed = frac.isEmpty() ? whole : whole + u'.' + frac;
        const bool complete = digits.size() <= exponent + 1 + decimals;
        if (fixed.size() <= kWidth && (complete || exponent + 1 + decimals >= scientificDigits))
            return fixed;
    }
    QString mantissa = Rounded(digits, scientificDigits - 1, 0);
    if (mantissa.size() > scientificDigits) { // 9.999999 rounds to 10.0000
        ++exponent;
        mantissa.truncate(mantissaDigits(exponent));
    }
    while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
        mantissa.chop(1);
    if (mantissa.size() > 1)
        mantissa.insert(1, u'.');
    return mantissa + QStringLiteral("E%1%2").arg(QChar(exponent < 0 ? u'-' : u'+')).arg(std::abs(exponent), 2, 10, QChar(u'0'));
}

// The first `count` significant digits of v (rounded on the 15 a cell keeps, then zeros) and
// the decimal exponent of the first one.
QString SignificantDigits(double v, int count, int* exponent)
{
    count = std::max(count, 1);
    QString digits = Rounded(CellDigits(v, exponent), count - 1, 0);
    if (digits.size() > count) { // rounded up to a new leading digit (9.995 to 10.0)
        ++*exponent;
        digits.chop(1);
    }
    return digits;
}

// A number through a scientific section ("0.00E+00", "##0.0E+0"). The mantissa has up to as
// many integer digits as integer placeholders: with one, exactly one; with more, the exponent is
// a multiple of their count. "E+" always shows the exponent's sign, "E-" only a minus; the
// exponent has at least as many digits as it has 0 placeholders. A section without mantissa
// digits clears *ok.
QString FormatScientific(double v, const QString& section, bool negativeSign, bool* ok)
{
    QString prefix, middle, suffix, intPattern, decPattern, expPattern, letter, expSign;
    int stage = 0; // 0 before the mantissa, 1 in it, 2 from the exponent on
    bool point = false;
    int percent = 0;
    const QVector<Piece> pieces = Pieces(section);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        QString& text = stage == 0 ? prefix : stage == 1 ? middle : suffix;
        if (IsPlaceholder(p)) {
            if (stage == 2) {
                expPattern += p.text;
                continue;
            }
            stage = 1;
            (point ? decPattern : intPattern) += p.text;
        } else if (p.literal) {
            text += p.text;
        } else if (p.text == u"." && stage < 2 && !point) {
            point = true;
            stage = 1;
        } else if (p.text == u"," && stage == 1) {
            // no grouping in a mantissa
        } else if ((p.text == u"E" || p.text == u"e") && stage < 2 && expSign.isEmpty() && k + 1 < pieces.size()
                   && !pieces[k + 1].literal && (pieces[k + 1].text == u"+" || pieces[k + 1].text == u"-")) {
            letter = p.text;
            expSign = pieces[++k].text;
            stage = 2;
        } else {
            if (p.text == u"%")
                ++percent;
            text += p.text;
        }
    }
    const int intPlaces = int(intPattern.size());
    const int decimals = int(decPattern.size());
    if (intPlaces + decimals == 0 || expSign.isEmpty()) {
        *ok = false;
        return QString();
    }
    for (int n = 0; n < percent; ++n)
        v *= 100;
    // The exponent shown for a number whose leading digit has exponent e, and how many digits
    // of the mantissa stand before its point.
    auto layout = [intPlaces](int e, int* shown, int* intDigits) {
        if (intPlaces > 1)
            *shown = (e >= 0 ? e / intPlaces : -((-e + intPlaces - 1) / intPlaces)) * intPlaces;
        else
            *shown = intPlaces == 1 ? e : e + 1;
        *intDigits = e - *shown + 1;
    };
    int shown = 0, intDigits = 0;
    QString digits = QString(decimals, u'0');
    if (v != 0) {
        int lead = 0, rounded = 0;
        SignificantDigits(v, 15, &lead);
        layout(lead, &shown, &intDigits);
        digits = SignificantDigits(v, intDigits + decimals, &rounded);
        if (rounded != lead) { // the rounding carried into a new leading digit (9.996 to 10.00)
            layout(rounded, &shown, &intDigits);
            digits = QStringLiteral("1").leftJustified(intDigits + decimals, u'0');
        }
    }
    QString mantissa = PadLeft(digits.left(intDigits), intPattern);
    if (point)
        mantissa += u'.' + TrimDecimals(digits.mid(intDigits, decimals), decPattern);
    QString exponent = PadLeft(QString::number(std::abs(shown)), expPattern);
    const QString expSignText = shown < 0 ? QStringLiteral("-") : expSign == u"+" ? QStringLiteral("+") : QString();
    const QString sign = negativeSign && v != 0 ? QStringLiteral("-") : QString();
    return sign + prefix + mantissa + middle + letter + expSignText + exponent + suffix;
}

// The fraction nearest to x (0 <= x < 1) whose denominator is at most maxDenominator, the
// smaller denominator on a tie: the last convergent of x's continued fraction within the bound,
// or the best semiconvergent after it.
void NearestFraction(double x, qint64 maxDenominator, qint64* numerator, qint64* denominator)
{
    qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    long double r = x;
    for (int guard = 0; guard < 64; ++guard) {
        const long double a = std::floor(r);
        if (q1 > 0 && a > (long double)(maxDenominator - q0) / q1)
            break;
        const qint64 ai = qint64(a);
        const qint64 p2 = p0 + ai * p1, q2 = q0 + ai * q1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        const long double rest = r - a;
        if (rest <= 0)
            break;
        r = 1 / rest;
    }
    const qint64 k = (maxDenominator - q0) / q1;
    const qint64 sp = p0 + k * p1, sq = q0 + k * q1;
    const long double convergent = std::fabs((long double)x - (long double)p1 / q1);
    const long double semi = std::fabs((long double)x - (long double)sp / sq);
    const bool takeSemi = semi < convergent || (semi == convergent && sq < q1);
    *numerator = takeSemi ? sp : p1;
    *denominator = takeSemi ? sq : q1;
}

// The denominator aligned to the left: placeholders left over give a blank after it for ?,
// a "0" in front of it for 0, nothing for #.
QString DenominatorText(qint64 denominator, const QString& placeholders)
{
    const QString digits = QString::number(denominator);
    QString zeros, blanks;
    for (qsizetype k = digits.size(); k < placeholders.size(); ++k) {
        if (placeholders[k] == u'0')
            zeros += u'0';
        else if (placeholders[k] == u'?')
            blanks += u' ';
    }
    return zeros + digits + blanks;
}

// A whole part as PadLeft lays it out, with a thousands separator after each digit whose place
// from the right is a non-zero multiple of three, as digit sections group theirs (a blank of a ?
// gets none).
QString GroupThousands(const QString& padded)
{
    QString out;
    for (qsizetype k = 0; k < padded.size(); ++k) {
        out += padded[k];
        const qsizetype place = padded.size() - 1 - k;
        if (padded[k].isDigit() && place > 0 && place % 3 == 0)
            out += u',';
    }
    return out;
}

// A number through a fraction section ("# ?/?", "# ??/??", "?/?", "# ?/8", "#,##0 ?/?"): the
// whole part when the section has one, grouped in thousands where a comma stands between its
// placeholders, then the nearest fraction whose denominator has at most as many digits as
// placeholders (so it is reduced), or the fixed denominator. A whole number keeps the room of
// its fraction as blanks. A number the fraction cannot show within the cell's 15 digits stays
// General; a section of another shape clears *ok.
QString FormatFraction(double v, const QString& section, bool negativeSign, bool* ok)
{
    const QString general = SheetCellText::General(negativeSign ? -v : v);
    const QVector<Piece> pieces = Pieces(section);
    // Before "/": texts[0] runs[0] texts[1] runs[1] ... texts[n], the runs being placeholders.
    QStringList texts = {QString()}, runs;
    bool grouped = false; // a comma between the first run's placeholders
    qsizetype k = 0;
    for (; k < pieces.size() && (pieces[k].literal || pieces[k].text != u"/"); ++k) {
        const Piece& p = pieces[k];
        const bool inRun = runs.size() == texts.size();
        if (IsPlaceholder(p)) {
            if (!inRun)
                runs << QString();
            runs.back() += p.text;
        } else if (inRun && p.text == u",") { // a separator, never shown as it stands
            grouped = grouped || (runs.size() == 1 && k + 1 < pieces.size() && IsPlaceholder(pieces[k + 1]));
        } else {
            if (inRun)
                texts << QString();
            texts.back() += p.text;
        }
    }
    if (runs.size() == texts.size())
        texts << QString();
    // After "/": text, then the denominator's placeholders or its fixed number, then the rest.
    QString afterSlash, denPattern, fixed, suffix;
    for (++k; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        const bool digit = !p.literal && p.text[0].isDigit();
        if (denPattern.isEmpty() && fixed.isEmpty() && suffix.isEmpty()) {
            if (IsPlaceholder(p))
                denPattern = p.text;
            else if (digit && p.text != u"0")
                fixed = p.text;
            else
                afterSlash += p.text;
        } else if (suffix.isEmpty() && !denPattern.isEmpty() && IsPlaceholder(p)) {
            denPattern += p.text;
        } else if (suffix.isEmpty() && !fixed.isEmpty() && digit) {
            fixed += p.text;
        } else {
            suffix += p.text;
        }
    }
    if (runs.isEmpty() || runs.size() > 2 || (denPattern.isEmpty() && fixed.isEmpty()) || fixed.size() > 9) {
        *ok = false;
        return QString();
    }
    if (v >= 1e15)
        return general;
    const bool hasWhole = runs.size() == 2;
    qint64 maxDenominator = 1;
    for (qsizetype d = 0; d < std::min<qsizetype>(denPattern.size(), 9); ++d)
        maxDenominator *= 10;
    maxDenominator = fixed.isEmpty() ? maxDenominator - 1 : fixed.toLongLong();
    double whole = std::floor(v);
    qint64 num = 0, den = maxDenominator;
    if (fixed.isEmpty())
        NearestFraction(v - whole, maxDenominator, &num, &den);
    else
        num = std::llround((v - whole) * den);
    if (num == den) {
        whole += 1;
        num = 0;
    }
    if (!hasWhole) {
        if (whole * den >= 1e15)
            return general;
        num += qint64(whole) * den;
        whole = 0;
    }
    const QString sign = negativeSign && (whole != 0 || num != 0) ? QStringLiteral("-") : QString();
    const QString& numPattern = runs.back();
    const QString denText = fixed.isEmpty() ? DenominatorText(den, denPattern) : fixed;
    const QString fraction = PadLeft(QString::number(num), numPattern) + texts.back() + u'/' + afterSlash + denText;
    if (!hasWhole)
        return sign + texts[0] + fraction + suffix;
    QString wholeText = whole > 0 ? QString::number(qint64(whole)) : QString();
    if (num == 0 && wholeText.isEmpty())
        wholeText = QStringLiteral("0"); // zero still shows a digit
    wholeText = PadLeft(wholeText, runs[0]);
    if (grouped)
        wholeText = GroupThousands(wholeText);
    if (num == 0)
        return sign + texts[0] + wholeText + QString(texts[1].size() + fraction.size(), u' ') + suffix;
    return sign + texts[0] + wholeText + texts[1] + fraction + suffix;
}

bool IsDigitPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

// The layout of a section of digit placeholders (0 # ?), "." "," and "%" with literal text
// anywhere among them; scientific and fraction sections have their own layouts, and "General"
// stands for the number in General. A comma between integer placeholders groups thousands;
// commas after the last placeholder of a part divide by 1000 each. A "/" is a fraction bar next
// to a placeholder and text elsewhere, as are "-", "(", ":" and the other characters the
// spreadsheet shows unquoted; an ASCII letter it shows only quoted makes the shape unknown.
DigitLayout ParseDigits(const QString& section)
{
    DigitLayout out;
    auto text = [&out](const QString& t) {
        if (!out.items.isEmpty() && out.items.back().kind == DigitItem::Text)
            out.items.back().text += t;
        else
            out.items.push_back({DigitItem::Text, QChar(), t});
    };
    bool point = false, placeholder = false, afterPlaceholder = false;
    qsizetype i = 0;
    while (i < section.size()) {
        const bool lastWasPlaceholder = afterPlaceholder;
        afterPlaceholder = false;
        QString literal;
        if (ReadLiteral(section, i, &literal)) {
            if (!literal.isEmpty())
                text(literal);
            continue;
        }
        const QChar c = section[i++];
        const QChar next = i < section.size() ? section[i] : QChar();
        if (IsDigitPlaceholder(c)) {
            placeholder = out.digits = afterPlaceholder = true;
            out.items.push_back({point ? DigitItem::Decimal : DigitItem::Integer, c, {}});
            (point ? out.decimals : out.integers) += c;
        } else if (c == u'.' && !point) {
            point = out.digits = true;
            out.items.push_back({DigitItem::Point, QChar(), {}});
        } else if (c == u',' && placeholder) {
            int run = 1;
            for (; i < section.size() && section[i] == u','; ++i)
                ++run;
            if (i < section.size() && IsDigitPlaceholder(section[i]))
                out.grouping = out.grouping || !point;
            else
                out.shift -= 3 * run;
            afterPlaceholder = lastWasPlaceholder;
        } else if (c == u'%') {
            out.shift += 2;
            text(QStringLiteral("%"));
        } else if ((c == u'G' || c == u'g') && !out.general
                   && section.mid(i - 1, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            out.general = out.digits = true;
            out.items.push_back({DigitItem::General, QChar(), {}});
            i += 6;
        } else if ((c == u'E' || c == u'e') && (next == u'+' || next == u'-')) {
            out.shape = DigitLayout::Scientific;
            return out;
        } else if (c == u'/' && (lastWasPlaceholder || IsDigitPlaceholder(next) || (next >= u'1' && next <= u'9'))) {
            out.shape = DigitLayout::Fraction;
            return out;
        } else if (c.unicode() < 128 && c.isLetter()) {
            out.shape = DigitLayout::Unknown;
            return out;
        } else {
            text(QString(c));
        }
    }
    return out;
}

// A number through a digit section. Integer digits fill the placeholders from the right, the
// digits beyond them going to the leftmost; decimals fill them from the left, rounded on the
// number's decimal digits. Literal text stays where the code puts it. Placeholders left over give
// "0" for 0, a blank for ? and nothing for # (trailing zero decimals likewise). A negative number
// keeps its minus even where it rounds to zero. Numerals replace the digits one by one (General:
// kanji with place units). A shape the engine cannot show clears *ok.
QString FormatDigits(double v, const Section& s, bool negativeSign, bool* ok)
{
    const DigitLayout& layout = s.layout;
    switch (layout.shape) {
    case DigitLayout::Scientific: return DigitByDigit(FormatScientific(v, s.body, negativeSign, ok), s.numerals);
    case DigitLayout::Fraction: return DigitByDigit(FormatFraction(v, s.body, negativeSign, ok), s.numerals);
    case DigitLayout::Unknown: *ok = false; return QString();
    case DigitLayout::Plain: break;
    }
    QString out = negativeSign && layout.digits ? QStringLiteral("-") : QString();
    if (!layout.digits || layout.general) {
        for (const DigitItem& item : layout.items) {
            if (item.kind == DigitItem::Text)
                out += item.text;
            else if (item.kind == DigitItem::General)
                out += GeneralWith(v, s.numerals);
        }
        return out;
    }
    int exponent = 0;
    const QString digits = CellDigits(v, &exponent);
    const int decimals = int(layout.decimals.size());
    const QString n = Rounded(digits, exponent + layout.shift, decimals);
    qsizetype first = 0; // a zero whole part shows only where the placeholders ask for it
    while (first < n.size() - decimals && n[first] == u'0')
        ++first;
    const QString whole = n.mid(first, n.size() - decimals - first);
    const QString frac = TrimDecimals(n.right(decimals), layout.decimals);
    const bool arabic = s.numerals == kArabic;
    const qsizetype places = layout.integers.size();
    // One integer digit (or a zero of a 0 placeholder) at `position` from the right, with the
    // thousands separator after it.
    auto digit = [&](QChar c, qsizetype position) {
        out += arabic ? c : Numeral(c, s.numerals);
        if (layout.grouping && position > 0 && position % 3 == 0)
            out += u',';
    };
    qsizetype integer = 0, decimal = 0;
    for (const DigitItem& item : layout.items) {
        switch (item.kind) {
        case DigitItem::Text: out += item.text; break;
        case DigitItem::Integer: {
            const qsizetype position = places - 1 - integer;
            if (integer++ == 0)
                for (qsizetype k = 0; k + places < whole.size(); ++k)
                    digit(whole[k], whole.size() - 1 - k);
            if (position < whole.size())
                digit(whole[whole.size() - 1 - position], position);
            else if (item.placeholder == u'0')
                digit(u'0', position);
            else if (item.placeholder == u'?')
                out += u' ';
            break;
        }
        case DigitItem::Point:
            if (places == 0)
                for (qsizetype k = 0; k < whole.size(); ++k)
                    digit(whole[k], whole.size() - 1 - k);
            out += u'.';
            break;
        case DigitItem::Decimal:
            if (decimal < frac.size()) {
                const QChar c = frac[decimal];
                out += arabic || c == u' ' ? c : Numeral(c, s.numerals);
            }
            ++decimal;
            break;
        case DigitItem::General: break;
        }
    }
    return out;
}

// A section without anything to show but the number: empty, blanks or "@".
bool IsGeneralSection(const QString& body)
{
    bool literal = false;
    const QString plain = PlainText(body, &literal).trimmed();
    return (plain.isEmpty() && !literal) || plain == u"@";
}

bool IsDateSection(const QString& body)
{
    if (IsGeneralSection(body) || PlainText(body).contains(QLatin1String("general")))
        return false;
    for (const Token& t : Tokenize(body)) {
        switch (t.kind) {
        case Token::Literal: case Token::Frac: case Token::AmPm: break;
        case Token::EraYear: // "E+" of a scientific format is no era year
            return !body.contains(QStringLiteral("E+"), Qt::CaseInsensitive)
                   && !body.contains(QStringLiteral("E-"), Qt::CaseInsensitive);
        default: return true;
        }
    }
    return false;
}

// A format code as sections: up to three for numbers and one for text (the fourth, or a last
// section that holds "@").
struct Code {
    QVector<Section> numbers;
    Section text;
    bool hasText = false;
    bool renderable = true;
    bool refused = false; // its numbers in digits or a calendar the engine cannot show
};

Code ParseCode(const QString& code)
{
    Code out;
    const QStringList parts = Sections(code);
    out.renderable = parts.size() <= 4;
    for (const QString& part : parts) {
        out.numbers << ParseSection(part);
        out.renderable = out.renderable && out.numbers.back().renderable;
    }
    if (out.numbers.size() == 4 || PlainText(out.numbers.back().body).contains(u'@')) {
        out.text = out.numbers.takeLast();
        out.hasText = true;
    }
    for (Section& s : out.numbers) {
        s.date = IsDateSection(s.body);
        s.general = !s.date && IsGeneralSection(s.body);
        if (s.date)
            s.tokens = Tokenize(s.body);
        else if (!s.general)
            s.layout = ParseDigits(s.body);
        // Dates in a locale the engine does not know would come out with the wrong names; a
        // number in digits or a date in a calendar it does not know would not be shown at all.
        // The era calendar leaves a year field to what the engine does not know.
        const bool eraYears = s.eraCalendar && std::any_of(s.tokens.begin(), s.tokens.end(), [](const Token& t) {
            return t.kind == Token::Year;
        });
        if (s.foreignDigits || (s.date && (s.foreignCalendar || eraYears)))
            out.refused = true;
        if (out.refused || (s.date && s.foreignNames))
            out.renderable = false;
    }
    // Conditions choose among the first two sections; the third takes what they leave.
    if (out.numbers.size() >= 3 && out.numbers[2].condition.op != Condition::None)
        out.renderable = false;
    return out;
}

// The parsed code, kept for the next call on this thread: the cells of a column mostly share
// their format.
const Code& ParsedCode(const QString& code)
{
    thread_local bool valid = false;
    thread_local QString last;
    thread_local Code parsed;
    if (!valid || code != last) {
        parsed = ParseCode(code);
        last = code;
        valid = true;
    }
    return parsed;
}

// A number through the parsed code; clears *ok where its section has a shape the engine
// cannot show.
QString FormatNumber(double value, const Code& code, bool date1904, bool* ok)
{
    if (code.numbers.isEmpty())
        return SheetCellText::General(value); // a format for text leaves numbers as they are
    const Choice choice = Choose(code.numbers, value);
    if (!choice.section)
        return SheetCellText::General(value);
    const Section& s = *choice.section;
    if (s.body.isEmpty() && code.numbers.size() + (code.hasText ? 1 : 0) > 1)
        return QString(); // an empty section hides its numbers
    const bool negativeSign = choice.sign && value < 0;
    if (s.date) {
        if (negativeSign || std::fabs(value) >= (date1904 ? kMaxSerial - 1462 : kMaxSerial))
            return SheetCellText::General(value);
        return FormatDate(std::fabs(value), s, date1904, ok);
    }
    if (s.general)
        return (negativeSign ? QStringLiteral("-") : QString()) + GeneralWith(std::fabs(value), s.numerals);
    return FormatDigits(std::fabs(value), s, negativeSign, ok);
}
} // namespace

namespace SheetCellText {

QString BuiltInFormat(int id)
{
    static const QString kEraDate = QStringLiteral("[$-411]ge.m.d");
    static const QString kEraLong = QStringLiteral("[$-411]ggge\"年\"m\"月\"d\"日\"");
    static const QString kYearMonth = QStringLiteral("yyyy\"年\"m\"月\"");
    static const QString kMonthDay = QStringLiteral("m\"月\"d\"日\"");
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6: return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7: return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8: return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 57: return kEraDate;
    case 28: case 29: case 51: case 54: case 58: return kEraLong;
    case 30: return QStringLiteral("m/d/yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"時\"mm\"分\"");
    case 33: return QStringLiteral("h\"時\"mm\"分\"ss\"秒\"");
    case 34: case 52: case 55: return kYearMonth;
    case 35: case 53: case 56: return kMonthDay;
    case 37: return QStringLiteral("#,##0;-#,##0");
    case 38: return QStringLiteral("#,##0;[Red]-#,##0");
    case 39: return QStringLiteral("#,##0.00;-#,##0.00");
    case 40: return QStringLiteral("#,##0.00;[Red]-#,##0.00");
    case 41: return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42: return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43: return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"?\?_ ;_ @_ ");
    case 44: return QStringLiteral("_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"?\?_ ;_ @_ ");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

bool IsDateFormat(const QString& code)
{
    return IsDateSection(ParseSection(Sections(code).first()).body);
}

QString General(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    int exponent = 0;
    const QString digits = CellDigits(std::fabs(value), &exponent);
    // A whole number of up to fifteen digits (a code, an article number) keeps all of them.
    const QString out = exponent < 15 && digits.size() <= exponent + 1 ? digits.leftJustified(exponent + 1, u'0')
                                                                       : WithinGeneralWidth(digits, exponent);
    return value < 0 ? u'-' + out : out;
}

QString Format(double value, const QString& code, bool date1904, bool* rendered)
{
    const Code& parsed = ParsedCode(code);
    bool ok = parsed.renderable;
    const QString text = ok && std::isfinite(value) ? FormatNumber(value, parsed, date1904, &ok) : General(value);
    if (rendered)
        *rendered = ok;
    return ok ? text : General(value);
}

bool Refuses(const QString& code)
{
    return ParsedCode(code).refused;
}

QString FormatText(const QString& text, const QString& code, bool* rendered)
{
    if (rendered)
        *rendered = true;
    if (code == u"General")
        return text;
    const Code& parsed = ParsedCode(code);
    if (rendered)
        *rendered = parsed.renderable;
    if (!parsed.renderable || !parsed.hasText)
        return text;
    QString out;
    const QString& body = parsed.text.body;
    for (qsizetype i = 0; i < body.size();) {
        if (ReadLiteral(body, i, &out))
            continue;
        out += body[i] == u'@' ? text : QString(body[i]);
        ++i;
    }
    return out;
}

double ToSerial(int year, int month, int day, int hour, int minute, double second, bool date1904)
{
    const QDate date(year, month, day);
    qint64 days;
    if (date1904) {
        days = QDate(1904, 1, 1).daysTo(date);
    } else {
        days = QDate(1899, 12, 30).daysTo(date);
        if (date < QDate(1900, 3, 1))
            --days;
    }
    return double(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

bool IsoToSerial(const QString& iso, bool date1904, double* serial)
{
    const QString t = iso.trimmed();
    if (t.contains(u'T')) {
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid())
            return false;
        const QTime tm = dt.time();
        *serial = ToSerial(dt.date().year(), dt.date().month(), dt.date().day(), tm.hour(), tm.minute(),
                           tm.second() + tm.msec() / 1000.0, date1904);
        return true;
    }
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid()) {
        *serial = ToSerial(d.year(), d.month(), d.day(), 0, 0, 0, date1904);
        return true;
    }
    const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (!tm.isValid())
        return false;
    *serial = (tm.msecsSinceStartOfDay()) / double(kMsPerDay);
    return true;
}

QString DecodeEscapes(const QString& text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace SheetCellText
