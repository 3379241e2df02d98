/*
 * Fills Qt's process-wide substitution table, consulted when a requested family is missing, then
 * switches the application font.
 */
#include "views/Fonts.h"

#include <QApplication>
#include <QFont>

namespace Fonts {
void Install()
{
    const QString mono = QStringLiteral("Noto Sans Mono CJK JP");
    const QString gothic = QStringLiteral("Noto Sans CJK JP");
    // The proportional family comes second, for systems without the monospaced one.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), {mono, gothic});
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), {mono, gothic});
    for (const char16_t* name : {u"ＭＳ Ｐゴシック", u"MS PGothic", u"MS UI Gothic", u"MS Shell Dlg", u"MS Shell Dlg 2"})
        QFont::insertSubstitutions(QString::fromUtf16(name), {gothic});
    // Starting from the current font keeps its size and weight.
    QFont font = QApplication::font();
    font.setFamilies({gothic});
    QApplication::setFont(font);
}
} // namespace Fonts
