#include "views/MissingToolkitTexts.h"

#include <cstring>

namespace {
struct SText {
    const char* context;
    const char* source;
    const char16_t* japanese;
};

// Qt 6 moved these from QFileIconProvider to QAbstractFileIconProvider; its Japanese file still
// has them under the old name only.
constexpr SText kTexts[] = {
    {"QAbstractFileIconProvider", "Folder", u"フォルダ"},
    {"QAbstractFileIconProvider", "Drive", u"ドライブ"},
    {"QAbstractFileIconProvider", "Shortcut", u"ショートカット"},
    {"QAbstractFileIconProvider", "Unknown", u"不明"},
};
} // namespace

QString CMissingToolkitTexts::translate(const char* context, const char* sourceText, const char* disambiguation,
                                        int n) const
{
    (void)disambiguation;
    (void)n;
    if (context == nullptr || sourceText == nullptr)
        return {};
    for (const SText& text : kTexts) {
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.source) == 0)
            return QString::fromUtf16(text.japanese);
    }
    return {};
}
