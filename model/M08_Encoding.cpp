/*
 * Translates between encoding words and their codes by searching one table in both directions. The
 * always flag marks the words that are accepted even when the caller does not admit all codes.
 */
#include "model/M08_Encoding.h"

namespace {
struct Word {
    short code;
    const char16_t* text;
    bool always;
};
const Word kWords[] = {
    {0, u"自動選択", false}, {2, u"シフトJIS", true}, {3, u"Unicode", true},
    {4, u"UnicodeBE", false}, {5, u"UTF-8", false}, {6, u"UTF-8N", false},
};
} // namespace

void M08_Encoding::Read(const QString& text, short& code, bool allCodes)
{
    for (const Word& w : kWords)
        if ((allCodes || w.always) && text == QStringView(w.text))
            code = w.code;
}

QString M08_Encoding::Write(short code)
{
    for (const Word& w : kWords)
        if (w.code == code)
            return QString::fromUtf16(w.text);
    return {};
}
