// Any UTF-16LE text as a character set and a text to test against it: "set LF text". A set that
// parses must parse again, to the same characters, from the text its characters give back (where
// that text parts into as many characters: written side by side, a character can join the one
// before it); each character it holds, alone, equals the set; and each operator must give the
// opposite of its negation. The set line as the operand of a text condition matches only where it
// starts and ends where the characters of the composed (NFC) text do, as a walk of that text parts
// them, both texts composed.
#include "engine/E65_CheckIf.h"
#include "engine/E65_CheckSeiki.h"
#include "platform/Graphemes.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

namespace {
// A character as text: two units outside the basic plane, a lone surrogate as itself.
QString CharText(char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(c)));
}

// Appends a character of the set; counts the characters written.
void AppendSetChar(QString& text, const QString& c, qsizetype& written)
{
    if (c == u"-" || c == u"\\") {
        text += u'\\';
        ++written;
    }
    text += c;
    ++written;
}

// The set text of the parsed characters: the single ones, then the ranges; *written is how many
// characters it should part into.
QString SetText(const CE65_CheckSeiki& set, qsizetype* written)
{
    QString text;
    *written = 0;
    for (const QString& c : set.m_aSingle)
        AppendSetChar(text, c, *written);
    for (size_t i = 0; i < set.m_aRangeStart.size(); ++i) {
        AppendSetChar(text, CharText(set.m_aRangeStart[i]), *written);
        text += u'-';
        ++*written;
        AppendSetChar(text, CharText(set.m_aRangeEnd[i]), *written);
    }
    return text;
}

bool Check(const QString& op, const QString& text, const QString& set)
{
    CE65_CheckSeiki check(op, text, set);
    return check.CheckString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const qsizetype split = input.indexOf(u'\n');
    const QString set = split < 0 ? input : input.left(split);
    const QString text = split < 0 ? QString() : input.mid(split + 1);

    CE65_CheckSeiki parsed(set);
    const int format = parsed.CheckFormat();
    if (format != 0 && format != 1)
        std::abort();
    if (parsed.m_aRangeStart.size() != parsed.m_aRangeEnd.size())
        std::abort();
    // Written back singles first, two lone halves could meet as a pair: only a set without lone
    // surrogates must come back the same.
    qsizetype written = 0;
    const QString back = SetText(parsed, &written);
    if (format == 0 && set.isValidUtf16() && CGraphemes::Count(back) == written) {
        CE65_CheckSeiki again(back);
        if (again.CheckFormat() != 0 || again.m_aSingle != parsed.m_aSingle
            || again.m_aRangeStart != parsed.m_aRangeStart || again.m_aRangeEnd != parsed.m_aRangeEnd)
            std::abort();
    }
    std::vector<QString> held(parsed.m_aSingle.begin(), parsed.m_aSingle.end());
    for (const char32_t c : parsed.m_aRangeStart)
        held.push_back(CharText(c));
    for (const char32_t c : parsed.m_aRangeEnd)
        held.push_back(CharText(c));
    if (held.size() > 8)
        held.resize(8);
    for (const QString& c : held)
        if (!Check(QStringLiteral("と等しい"), c, set))
            std::abort();

    static const QString kOpposites[][2] = {
        {QStringLiteral("を含む"), QStringLiteral("を含まない")},
        {QStringLiteral("と等しい"), QStringLiteral("と異なる")},
        {QStringLiteral("で始まる"), QStringLiteral("で始まらない")},
        {QStringLiteral("で終わる"), QStringLiteral("で終わらない")},
    };
    for (const auto& pair : kOpposites)
        if (Check(pair[0], text, set) == Check(pair[1], text, set))
            std::abort();
    // Made only of set characters: then it contains one, starts and ends with one.
    if (Check(QStringLiteral("のみで構成される"), text, set)
        && !(Check(kOpposites[0][0], text, set) && Check(kOpposites[2][0], text, set) && Check(kOpposites[3][0], text, set)))
        std::abort();

    std::vector<bool> boundary(size_t(text.size()) + 1, false);
    boundary[0] = true;
    CGraphemes::ForEach(text, [&](qsizetype, qsizetype end) { return boundary[size_t(end)] = true; });
    for (qsizetype pos = 0; pos <= text.size(); ++pos)
        if (CGraphemes::IsBoundary(text, pos) != boundary[size_t(pos)])
            std::abort();
    QString textBuffer, partBuffer;
    const QString composed = CGraphemes::Composed(text, textBuffer).toString();
    const QString part = CGraphemes::Composed(set, partBuffer).toString();
    std::vector<bool> ends(size_t(composed.size()) + 1, false);
    ends[0] = true;
    CGraphemes::ForEach(composed, [&](qsizetype, qsizetype end) { return ends[size_t(end)] = true; });
    const auto whole = [&](qsizetype at) { return ends[size_t(at)] && ends[size_t(at + part.size())]; };
    bool contains = false;
    for (qsizetype at = composed.indexOf(part); at >= 0 && !contains; at = composed.indexOf(part, at + 1))
        contains = whole(at);
    const bool starts = composed.startsWith(part) && whole(0);
    const bool endsWith = composed.endsWith(part) && whole(composed.size() - part.size());
    if (CE65_CheckIf::CompareString(kOpposites[0][0], text, set) != contains
        || CE65_CheckIf::CompareString(kOpposites[2][0], text, set) != starts
        || CE65_CheckIf::CompareString(kOpposites[3][0], text, set) != endsWith)
        std::abort();
    return 0;
}
