// Scenes of sample creation and automatic generation: the section dialog on the example's
// template, and the two completion reports after real runs on the example (a copy of the
// template as the sample document, its section "本文", every sample record).
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "dialogs/D114_Dialog.h"
#include "dialogs/D121_Dialog.h"
#include "dialogs/D811_Dialog.h"
#include "model/KSX.h"
#include "model/M0104_SampleDoc.h"
#include "model/M01_FileProcess.h"
#include "model/M08_Execution.h"
#include "prepare/E11_CreateLayoutFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_CreateSampleLog.h"
#include "prepare/E11_MakeKumiSample.h"
#include "prepare/E11_UseRecord.h"
#include "prepare/E12_AutoCreateKSX.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/V11_FormView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
// The example's template, as its batch run names it.
QString Template(CSceneContext& c) { return c.app->GetDocument()->m_pExecution->m_pTemplateDoc->GetFName(); }

// The sample pipeline on the open example; the dialog made from its log, or null on failure.
QWidget* CreateSample(CSceneContext& c)
{
    CKSX* doc = c.app->GetDocument();
    const QString sample = QDir(c.app->GetINI()->GetProgramFolder()).filePath(QStringLiteral("usr/work/サンプル文書.ptk"));
    QFile::remove(sample);
    if (!QFile::copy(Template(c), sample))
        return nullptr;
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    doc->m_pFileProcess->m_pSampleDoc->SetFromView({sample, QStringLiteral("本文"), {}});
    doc->m_pFileProcess->m_pKSXAutoDoc->SetFromView({sample, QStringLiteral("本文"), {}});
    CE11_UseRecord use(QStringLiteral("1-2"));
    CE11_CreateSampleDB sampleDB(doc);
    if (use.CheckFormat() != 0 || sampleDB.ExecProc() != 0 || CE11_CreateLayoutFile(&sampleDB, &use, doc).ExecProc() != 0)
        return nullptr;
    CE11_CreateSampleLog log(&use, doc);
    if (log.ExecProc() != 0 || CE11_MakeKumiSample().ExecProc(doc) != 0)
        return nullptr;
    return new CD114_Dialog(c.frame, log);
}

CSceneRegistration sections({QStringLiteral("CD811_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return new CD811_Dialog(c.frame, Template(c));
}});

CSceneRegistration sampleReport({QStringLiteral("CD114_Dialog"), QStringLiteral("dialog"), &CreateSample});

// The sample creation view once a document is chosen: its sections are known and the first is
// taken, as 参照 leaves them.
CSceneRegistration sampleSections({QStringLiteral("sections"), QStringLiteral("CV11_FormView"), [](CSceneContext& c) -> QWidget* {
    CKSX* doc = c.app->GetDocument();
    const QStringList names = doc->m_pExecution->m_pTemplateDoc->GetSectionNames();
    if (names.isEmpty())
        return nullptr;
    CM0104_SampleDoc& sample = *doc->m_pFileProcess->m_pSampleDoc;
    sample.SetFromView({sample.GetFName(), QString(), names});
    auto* view = new CV11_FormView(SFormViewContext{doc, c.app->GetINI(), nullptr, 0});
    view->resize(720, 560);
    view->show();
    QCoreApplication::processEvents();
    return view;
}});

CSceneRegistration generationReport({QStringLiteral("CD121_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    if (!c.app->GetDocument()->m_pFileProcess->m_pSampleDB->HasRecords()) {
        QWidget* made = CreateSample(c);
        if (made == nullptr)
            return nullptr;
        delete made;
    }
    CE12_AutoCreateKSX run(c.app->GetDocument());
    if (run.ExecProc() != 0)
        return nullptr;
    return new CD121_Dialog(c.frame, run);
}});
} // namespace
