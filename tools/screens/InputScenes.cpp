// Scenes of the input files' dialogs, on the example's files and definitions.
#include "core/FieldRemapService.h"
#include "core/ZWT.h"
#include "dialogs/D110_Dialog.h"
#include "dialogs/D111_Dialog.h"
#include "dialogs/D112_Dialog.h"
#include "dialogs/D113_Dialog.h"
#include "dialogs/D133_Dialog.h"
#include "model/KSX.h"
#include "model/M0102_ColumnLists.h"
#include "model/M01_FileProcess.h"
#include "tests/platform/XlsxFixture.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"

#include <QFileInfo>

namespace {
// A reference into the open document, not a copy: the scenes below hand its definitions to their
// dialogs, so the document must stay open while those are in use.
CM0102_FldFormat& Fields(CSceneContext& c) { return *c.app->GetDocument()->m_pFileProcess->m_pFldFormat; }

CSceneRegistration missing({QStringLiteral("CD110_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return new CD110_Dialog(c.frame, c.job, QStringLiteral("C:\\旧フォルダ\\products_utf16.csv"), 1, 2);
}});

CSceneRegistration sheets({QStringLiteral("CD111_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    // The workbook is really written, into the folder of the job file, so that folder must be
    // writable.
    const QString book = QFileInfo(c.job).path() + QStringLiteral("/商品一覧.xlsx");
    // Three named sheets with empty contents are enough to offer a choice of sheets; if the file
    // cannot be written there is no scene.
    if (!XlsxFixture::WriteWorkbook(book, {{"商品", ""}, {"分類", ""}, {"価格改定2026", ""}}))
        return nullptr;
    return new CD111_Dialog(c.frame, book);
}});

CSceneRegistration columns({QStringLiteral("CD112_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    CColumnUseLists::List all;
    CColumnUseLists::List unused;
    for (const auto& o : Fields(c).m_aOrder) {
        all.append(o.get());
        // Each column goes into the full list, but only a named one with m_nKSX of 0 or less also
        // counts as unused. A nameless column with 0 is in the first list alone. Both lists borrow
        // pointers that the document owns.
        if (o->m_nKSX <= 0 && !o->m_strName.isEmpty())
            unused.append(o.get());
    }
    return new CD112_Dialog(c.frame, all, unused, CM0102_ColumnLists::ByUseOrder(Fields(c).m_aOrder));
}});

// The sample creation's choice of typesetting columns among the used ones.
CSceneRegistration layout({QStringLiteral("CD113_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return new CD113_Dialog(c.frame, CM0102_ColumnLists::ByUseOrder(Fields(c).m_aOrder),
                            CM0102_ColumnLists::ByLayoutOrder(Fields(c).m_aOrder));
}});

// The example's file after 商品名 became 品名 and 在庫 went.
CSceneRegistration remap({QStringLiteral("CD133_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    // Static because the dialog is returned and lives on after this lambda has ended, when a local
    // request would be gone.
    static SFieldRemapRequest request;
    request.fieldFormat = &Fields(c);
    request.definitions = &Fields(c).m_aOrder;
    request.titleNames = {QStringLiteral("商品コード"), QStringLiteral("品名"), QStringLiteral("よみ"),
                          QStringLiteral("分類"), QStringLiteral("価格"), QStringLiteral("説明")};
    return new CD133_Dialog(c.frame, request);
}});
} // namespace
