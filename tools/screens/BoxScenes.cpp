// Scenes of the toolkit's own texts in Japanese: message boxes as the program shows them and the
// sort-table file dialog.
#include "core/ShowFilesLauncher.h"
#include "core/StringTable.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "dialogs/ConvTableListEditor.h"
#include "dialogs/FileDialogEx.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"

#include <QMessageBox>

namespace {
QWidget* Box(CSceneContext& c, int text, int caption, unsigned type, const QString& xxxx,
             const QString& yyyy = QString(), const QString& zzzz = QString())
{
    const QString filled = CStringTable::Load(text).replace("XXXX", xxxx).replace("YYYY", yyyy).replace("ZZZZ", zzzz);
    return CQtServices::CreateMessageBox(c.frame, filled, CStringTable::Load(caption), type);
}

CSceneRegistration deleteQuestion({QStringLiteral("209"), QStringLiteral("box"), [](CSceneContext& c) -> QWidget* {
    return Box(c, 209, 208, MessageType::kYesNo, QStringLiteral("商品名"));
}});

CSceneRegistration encodingQuestion({QStringLiteral("190"), QStringLiteral("box"), [](CSceneContext& c) -> QWidget* {
    return Box(c, 190, 189, MessageType::kYesNoCancel, QStringLiteral("products_sjis.csv"), QStringLiteral("UTF-8"),
               QStringLiteral("シフトJIS"));
}});

CSceneRegistration moveRefused({QStringLiteral("205"), QStringLiteral("box"), [](CSceneContext& c) -> QWidget* {
    return Box(c, 205, 204, MessageType::kError, QString());
}});

CSceneRegistration nothingShown({QStringLiteral("1061"), QStringLiteral("box"), [](CSceneContext& c) -> QWidget* {
    // What the sort test names when no program shows its files.
    const CZWTINI& ini = *c.app->GetINI();
    const QString sorted = ini.MakeAbsolutePath(ini.GetText(CZWTINI::kExeShowFilesSortedRecFname2));
    return Box(c, 1061, 1060, MessageType::kInformation, sorted + QStringLiteral("\r\n") + CShowFilesLauncher::MonthLogPath(ini));
}});

// 追加 of the sort key dialog: the shipped stroke table listed at once.
CSceneRegistration sortTables({QStringLiteral("sort-tables"), QStringLiteral("files"), [](CSceneContext& c) -> QWidget* {
    const CZWTINI& ini = *c.app->GetINI();
    auto* dlg = new CFileDialogEx(9, true, QStringLiteral("rep"), QString(), CConvTableListEditor::TableFilter(), c.frame);
    dlg->SetInitialFolder(ini.MakeAbsolutePath(ini.GetSysTableFolder()) + QStringLiteral("/ソート用"));
    return dlg;
}});
} // namespace
