// Any UTF-16LE text as a character set and a text to test against it: "set LF text". A set that
// parses must parse again, to the same characters, from the text its characters give back; and
// each operator must give the opposite of its negation.
#include "engine/E65_CheckSeiki.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

namespace {
void AppendSetChar(QString& text, char16_t c)
{
    if (c == u'-' || c == u'\\')
        text += u'\\';
    text += QChar(c);
}

// The set text of the parsed characters: the single ones, then the ranges.
QString SetText(const CE65_CheckSeiki& set)
{
    QString text;
    for (const char16_t c : set.m_aSingle)
        AppendSetChar(text, c);
    for (size_t i = 0; i < set.m_aRangeStart.size(); ++i) {
        AppendSetChar(text, set.m_aRangeStart[i]);
        text += u'-';
        AppendSetChar(text, set.m_aRangeEnd[i]);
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
    if (format == 0) {
        CE65_CheckSeiki again(SetText(parsed));
        if (again.CheckFormat() != 0 || again.m_aSingle != parsed.m_aSingle
            || again.m_aRangeStart != parsed.m_aRangeStart || again.m_aRangeEnd != parsed.m_aRangeEnd)
            std::abort();
    }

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
    return 0;
}
