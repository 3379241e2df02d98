// Scenes of the statement view and the condition dialogs.
#include "core/ZWT.h"
#include "dialogs/D311_Dialog.h"
#include "dialogs/D531_Dialog.h"
#include "model/KSX.h"
#include "model/M0200_FieldItem.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrlEx.h"

namespace {

// The statement editor with references, three lines and one long line that wraps, word wrap on:
// the marks stand at the line breaks only.
CSceneRegistration wrap({QStringLiteral("wrap"), QStringLiteral("statement"), [](CSceneContext&) -> QWidget* {
    auto* editor = new CStyleEditCtrlEx;
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->SetStyleBunText(QStringLiteral("<P s=\"説明\"><C xF=\"商品名\"/>\r<C xF=\"説明\"/>の詳しい説明がここに入ります。"
                                           "長い一行は右端で折り返されますが、折り返しには行末の印が付きません。"
                                           "印は改行の位置にだけ描かれます。\r</P>"));
    editor->resize(520, 220);
    return editor;
}});

CSceneRegistration rowCondition({QStringLiteral("CD311_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    static const CM0200_FieldItem::Texts item{QStringLiteral("価格"), QStringLiteral("の数字が"),
                                              QStringLiteral("【特定数値】"), QStringLiteral("1000"),
                                              QStringLiteral("より大きい")};
    return new CD311_Dialog(c.frame, &item, *c.app->GetDocument(), *c.app->GetINI());
}});

CSceneRegistration flowCondition({QStringLiteral("CD531_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    static const CM0200_FieldItem::Texts item{QStringLiteral("分類"), QStringLiteral("のデータが"),
                                              QStringLiteral("【前レコードの文字】"), QString(), QStringLiteral("と異なる")};
    return new CD531_Dialog(c.frame, &item, *c.app->GetDocument(), *c.app->GetINI());
}});

} // namespace
