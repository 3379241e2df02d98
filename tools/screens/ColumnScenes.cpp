// Scenes of the column-processing dialog and its RDB-format table dialog, on the example's
// processed columns.
#include "core/ZWT.h"
#include "dialogs/D210_Dialog.h"
#include "dialogs/D2131_Dialog.h"
#include "model/KSX.h"
#include "model/M040203_ConversionTable.h"
#include "model/M04020301_File.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"

#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Lists the names in the order of the process, including the column about to be edited.
QStringList ProcessedNames(const CM04_TextProcess& process)
{
    QStringList names;
    for (int k = 0; k < process.GetCount(); ++k)
        names.append(process.GetNewField(k)->GetName());
    return names;
}

// A negative index means the name is unknown and becomes nullptr, which callers must check before
// they use the field.
CM0402_NewField* FindField(CKSX& document, const QString& name)
{
    const int index = document.m_pTextProcess->GetNewFieldIndex(name);
    return index >= 0 ? document.m_pTextProcess->GetNewField(index) : nullptr;
}

// Fills the dialog with the column's values and opens it on the given page, with the frame as
// parent. It gives nullptr when the document lacks the column, and the scenes below pass that on
// in place of a widget.
CD210_Dialog* EditField(CSceneContext& c, const QString& name, int page)
{
    CKSX& document = *c.app->GetDocument();
    CM0402_NewField* field = FindField(document, name);
    if (field == nullptr)
        return nullptr;
    return new CD210_Dialog(document, field->GetDialogValues(), ProcessedNames(*document.m_pTextProcess), c.frame, page);
}

CSceneRegistration compound({QStringLiteral("CD210_Dialog-1"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return EditField(c, QStringLiteral("管理番号"), CD210_Dialog::kCompoundPage);
}});

CSceneRegistration extraction({QStringLiteral("CD210_Dialog-2"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return EditField(c, QStringLiteral("入数"), CD210_Dialog::kExtractionPage);
}});

CSceneRegistration tables({QStringLiteral("CD210_Dialog-3"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return EditField(c, QStringLiteral("分類英名"), CD210_Dialog::kTablePage);
}});

CSceneRegistration words({QStringLiteral("CD210_Dialog-4"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return EditField(c, QStringLiteral("価格表示"), CD210_Dialog::kWordPage);
}});

// The test area after a keyboard test of the price column.
CSceneRegistration test({QStringLiteral("CD210_Dialog-test"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    CD210_Dialog* dlg = EditField(c, QStringLiteral("価格表示"), CD210_Dialog::kWordPage);
    if (dlg == nullptr)
        return nullptr;
    dlg->ShowTestArea(true);
    // click() runs the button's clicked handlers as a press by the user would, which setChecked
    // would not. Both lookups depend on the object names c1030 and c1213 and on these widget
    // types, since findChild gives nullptr when nothing matches.
    dlg->findChild<QRadioButton*>(QStringLiteral("c1030"))->click();
    dlg->findChild<QPlainTextEdit*>(QStringLiteral("c1213"))->setPlainText(QStringLiteral("1200"));
    // Runs last, so that the button's choice and the input 1200 are in place for the test.
    dlg->ExecTestOneField();
    return dlg;
}});

CSceneRegistration rdb({QStringLiteral("CD2131_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    CM0402_NewField* field = FindField(*c.app->GetDocument(), QStringLiteral("分類英名"));
    // The empty check has to come before front(), which is undefined on an empty container.
    if (field == nullptr || field->m_pConversionTable->m_aFile.empty())
        return nullptr;
    // Only the first table file is shown. get() passes a bare pointer and leaves ownership with
    // the column's table, so the document must keep that file while the dialog uses it.
    return new CD2131_Dialog(c.frame, field->m_pConversionTable->m_aFile.front().get(), c.app->GetDocument());
}});

} // namespace
