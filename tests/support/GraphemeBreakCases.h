#pragma once
// Texts and where their characters end, as Unicode's rules part them: the lines of Unicode's own
// GraphemeBreakTest.txt, and characters of Japanese catalogue text. The file's rules change with
// Unicode's version, so its lines are checked only against an ICU of the same version: a copy of
// the file of that version travels with the tests, and Debian's unicode-data has the file of its
// own. Where neither matches the ICU the program links, the Japanese cases are checked alone.
#include "tests/support/TestEnv.h"

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <iostream>

struct CGraphemeBreakCase {
    int line = 0; // in the test file; 0 for a Japanese case
    QString text;
    QList<qsizetype> ends; // in UTF-16 units, the text's end last
};

inline constexpr const char* kGraphemeBreakTestFile = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";

struct CGraphemeBreakFile {
    bool read = false;
    QString version; // from the first line, "# GraphemeBreakTest-15.0.0.txt": "15.0.0"
    QList<CGraphemeBreakCase> cases;
    qsizetype stated = -1;  // the cases it says it holds, from "# Lines: 602" near its end
    QList<int> unreadable;  // lines that are neither a comment nor a case
};

inline CGraphemeBreakFile ReadGraphemeBreakFile(const QString& path)
{
    CGraphemeBreakFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.read = true;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine());
        static const QString kName = QStringLiteral("# GraphemeBreakTest-");
        if (number == 1 && line.startsWith(kName))
            result.version = line.mid(kName.size()).section(QStringLiteral(".txt"), 0, 0);
        static const QString kLines = QStringLiteral("# Lines:");
        if (line.startsWith(kLines)) {
            bool ok = false;
            const qsizetype stated = line.mid(kLines.size()).trimmed().toLongLong(&ok);
            result.stated = ok ? stated : -1;
        }
        const QString rule = line.left(line.indexOf(u'#')).trimmed();
        if (rule.isEmpty())
            continue;
        CGraphemeBreakCase c;
        c.line = number;
        const QStringList tokens = rule.split(u' ', Qt::SkipEmptyParts);
        // A case is "÷", then code points with "÷" or "×" after each.
        bool readable = tokens.size() >= 3 && tokens.size() % 2 == 1 && tokens.first() == u"÷";
        for (qsizetype i = 1; readable && i < tokens.size(); ++i) {
            const QString& token = tokens[i];
            if (i % 2 == 0) {
                readable = token == u"÷" || token == u"×";
                if (token == u"÷")
                    c.ends.append(c.text.size());
                continue;
            }
            bool ok = false;
            const char32_t codePoint = token.toUInt(&ok, 16);
            readable = ok && codePoint <= 0x10FFFF;
            if (QChar::requiresSurrogates(codePoint))
                c.text += QString::fromUcs4(&codePoint, 1);
            else
                c.text += QChar(char16_t(codePoint)); // a lone surrogate as itself
        }
        readable = readable && tokens.last() == u"÷";
        if (readable)
            result.cases.append(c);
        else
            result.unreadable.append(number);
    }
    return result;
}

// The Unicode version of the ICU the program runs with ("15.0").
inline QString IcuUnicodeVersion()
{
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return QString::fromLatin1(text);
}

// Whether two versions are one ("15.0" and "15.0.0"): parts compared as numbers, missing ones 0.
inline bool SameVersion(const QString& a, const QString& b)
{
    const QStringList x = a.split(u'.'), y = b.split(u'.');
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i)
        if (x.value(i, QStringLiteral("0")).toInt() != y.value(i, QStringLiteral("0")).toInt())
            return false;
    return !a.isEmpty() && !b.isEmpty();
}

// Characters of Japanese catalogue text, each case one text: flags after the symbols that often
// precede them, variation selectors, kanji outside the basic plane, half-width and decomposed
// voiced kana, skin tones, joined emoji, keycaps.
inline QList<CGraphemeBreakCase> JapaneseCatalogueCases()
{
    const QString jp = QString::fromUtf16(u"🇯🇵");
    QList<QStringList> texts;
    for (const QChar symbol : QString::fromUtf16(u"★♪♨©®™✈☎⚽〽❤"))
        texts.append({QString(symbol), jp});
    texts.append({
        {QString::fromUtf16(u"❤"), jp, QString::fromUtf16(u"🇺🇸")},
        {QString::fromUtf16(u"❤\uFE0F"), jp},
        {jp, QString::fromUtf16(u"🇺")}, // a third indicator has no partner
        {QString::fromUtf16(u"東"), QString::fromUtf16(u"葛\U000E0100"), QString::fromUtf16(u"飾")},
        {QString::fromUtf16(u"辻\U000E0100"), QString::fromUtf16(u"神\uFE00")},
        {QString::fromUtf16(u"𠮟"), QString::fromUtf16(u"𠮷"), QString::fromUtf16(u"野")},
        // The program's one departure from Unicode: ﾞ and ﾟ are characters of their own, as the
        // half-width kana hold them; a mark after one stays with it.
        {QString::fromUtf16(u"ｶ"), QString::fromUtf16(u"ﾞ"), QString::fromUtf16(u"ｽ"), QString::fromUtf16(u"ﾊ"),
         QString::fromUtf16(u"ﾟ")},
        {QString::fromUtf16(u"か\u3099"), QString::fromUtf16(u"ｶ"), QString::fromUtf16(u"ﾞ"), QString::fromUtf16(u"ﾟ\u3099"),
         QString::fromUtf16(u"ｽ")},
        {QString::fromUtf16(u"ﾞ"), QString::fromUtf16(u"👍🏽"), QString::fromUtf16(u"ﾟ")},
        {QString::fromUtf16(u"か\u3099"), QString::fromUtf16(u"ら"), QString::fromUtf16(u"は\u309A")},
        {QString::fromUtf16(u"👍🏽"), QString::fromUtf16(u"👍🏿")},
        {QString::fromUtf16(u"👨\u200D👩\u200D👧"), QString::fromUtf16(u"家")},
        {QString::fromUtf16(u"1\uFE0F\u20E3"), QString::fromUtf16(u"#\uFE0F\u20E3")},
        {QString::fromUtf16(u"⛿\u0AFF"), QString::fromUtf16(u"★\u0903")}, // a mark and a spacing mark after symbols
        {QString::fromUtf16(u"\r\n"), QString::fromUtf16(u"\n"), QString::fromUtf16(u"\r")},
        {QString(QChar(0xD842)), QString::fromUtf16(u"𠮷"), QString(QChar(0xDFB7))}, // lone halves stand alone
    });
    // A long stretch of plain text, then characters that join (the plain stretch is looked at in parts).
    texts.append(QStringList(600, QStringLiteral("東")) + QStringList{QString::fromUtf16(u"か\u3099"), jp});
    QList<CGraphemeBreakCase> cases;
    for (const QStringList& characters : texts) {
        CGraphemeBreakCase c;
        for (const QString& character : characters) {
            c.text += character;
            c.ends.append(c.text.size());
        }
        cases.append(c);
    }
    return cases;
}

// Why a file cannot stand for Unicode's cases: it holds none, fewer than it says (a file cut short
// loses the count at its end too), or a line that is no case; empty when it holds them all.
inline QString GraphemeBreakFileFault(const QString& path, const CGraphemeBreakFile& file)
{
    if (file.cases.isEmpty())
        return QStringLiteral("%1 holds no case").arg(path);
    if (!file.unreadable.isEmpty())
        return QStringLiteral("%1: line %2 is no case").arg(path).arg(file.unreadable.first());
    if (file.stated < 0)
        return QStringLiteral("%1 does not say how many cases it holds (\"# Lines:\"): cut short?").arg(path);
    if (file.stated != file.cases.size())
        return QStringLiteral("%1 holds %2 cases, and says %3").arg(path).arg(file.cases.size()).arg(file.stated);
    return {};
}

// The cases to check the program's characters against: every line of the first file that is of the
// Unicode version of the ICU the program runs with, and *fault says why where that file does not
// hold all its cases; where no file is of that version, the Japanese catalogue cases alone, and
// *note says why. A file that cannot be read is passed over in the same way.
inline QList<CGraphemeBreakCase> GraphemeCasesForThisIcu(const QStringList& files, QString* note, QString* fault)
{
    const QString icu = IcuUnicodeVersion();
    QStringList seen;
    fault->clear();
    for (const QString& path : files) {
        const CGraphemeBreakFile file = ReadGraphemeBreakFile(path);
        if (file.read && SameVersion(file.version, icu)) {
            note->clear();
            *fault = GraphemeBreakFileFault(path, file);
            return file.cases;
        }
        seen << QStringLiteral("%1 (%2)").arg(path, file.read ? QStringLiteral("Unicode ") + file.version
                                                               : QStringLiteral("cannot be read"));
    }
    *note = QStringLiteral("No grapheme break test file of Unicode %1, the version of the ICU linked, among %2: "
                           "the Japanese catalogue cases are checked alone")
                .arg(icu, seen.join(QStringLiteral(", ")));
    return JapaneseCatalogueCases();
}

// The copy of ICU 72's version that travels with the tests, then Debian's.
inline QStringList GraphemeBreakTestFiles()
{
    return {TestDataPath(QStringLiteral("unicode/GraphemeBreakTest-15.0.0.txt")), QString::fromLatin1(kGraphemeBreakTestFile)};
}

// The cases for the running test from those files; a note, where there is one, goes to the output
// and the test's properties. A file taken that does not hold all its cases fails the test.
inline QList<CGraphemeBreakCase> GraphemeCasesForThisIcu()
{
    QString note, fault;
    QList<CGraphemeBreakCase> cases = GraphemeCasesForThisIcu(GraphemeBreakTestFiles(), &note, &fault);
    if (!fault.isEmpty())
        ADD_FAILURE() << fault.toStdString();
    if (!note.isEmpty()) {
        testing::Test::RecordProperty("note", note.toStdString());
        std::cout << "[   NOTE   ] " << note.toStdString() << std::endl;
    }
    return cases;
}
