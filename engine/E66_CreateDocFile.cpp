#include "engine/E66_CreateDocFile.h"

#include "core/K7CommandProc.h"
#include "core/K7Turn.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_Execution.h"
#include "engine/K7ControlScript.h"
#include "model/KSX.h"
#include "model/M0804_TemplateDoc.h"
#include "model/M0804_TestTemplateDoc.h"
#include "model/M0805_OutputText.h"
#include "model/M0805_TestOutputText.h"
#include "model/M0806_OutputDoc.h"
#include "model/M0806_TestOutputDoc.h"
#include "model/M08_Execution.h"

namespace {
QString FilePath(const QString& value)
{
    QString path = value;
    path.replace(u'\\', u'/');
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI()->MakeAbsolutePath(path) : path;
}
} // namespace

CE66_CreateDocFile::CE66_CreateDocFile(CE60_Execution* execution) : m_pExecution(execution)
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    CM08_Execution* exec = execution->m_pExecution ? execution->m_pExecution : (doc ? doc->m_pExecution.get() : nullptr);
    if (!exec)
        return;
    const bool test = execution->m_cTestFlag != 0;
    // The same tagged text that style processing wrote.
    if (test) {
        m_strTaggedTextPath = FilePath(exec->m_pTestOutputText->m_strFName);
    } else if (exec->m_pOutputText->m_nOutput == 1) {
        m_strTaggedTextPath = FilePath(exec->m_pOutputText->m_strFName);
    } else if (app) {
        m_strTaggedTextPath = FilePath(app->GetINI()->GetOutputTextFName());
    }
    const CM0806_OutputDoc* output =
        test ? static_cast<const CM0806_OutputDoc*>(exec->m_pTestOutputDoc.get()) : exec->m_pOutputDoc.get();
    const CM0104_LayoutDoc* templ =
        test ? static_cast<const CM0104_LayoutDoc*>(exec->m_pTestTemplateDoc.get()) : exec->m_pTemplateDoc.get();
    if (output) {
        m_nOutputFlag = output->m_nOutput;
        m_strOutputDocPath = FilePath(output->m_strFName);
        m_nOpenFlag = output->m_nOpen;
    }
    if (templ) {
        m_strTemplatePath = FilePath(templ->GetFName());
        m_strTemplateSection = templ->GetSection();
    }
}

CE66_CreateDocFile::~CE66_CreateDocFile() = default;

int CE66_CreateDocFile::Fail()
{
    ZWT_LOG(1, QStringLiteral("CE66_CreateDocFile::ExecProc() [ERROR]"));
    CK7CommandProc().QuitApplication();
    CK7Turn::EndStep(); // no box in PT-K7's turn
    ShowFailure();
    return 1;
}

// The user's cancel: the run ends as a cancel, whatever it wrote before stays.
int CE66_CreateDocFile::Cancelled() const
{
    ZWT_LOG(1, QStringLiteral("CE66_CreateDocFile::ExecProc() 文書ファイルの出力は取り消されました"));
    return CE60_Execution::kCancelled;
}

// A run without its document must say so, also in automatic mode (the status file). The text
// only points to the log, so a cause this step has shown already (PT-K7 running, say) keeps its
// place in the status file.
void CE66_CreateDocFile::ShowFailure() const
{
    CMessageAlert::ShowFollowUp(m_nErrorsBefore, 9721, 9720, m_strTemplatePath, m_strTemplateSection,
                                m_strOutputDocPath);
}

int CE66_CreateDocFile::ExecProc()
{
    ZWT_TRACE("CE66_CreateDocFile::ExecProc");
    if (m_nOutputFlag != 1)
        return 0;
    m_nErrorsBefore = CMessageAlert::ErrorCount();
    CZWTApp* app = CZWTApp::Instance();
    if (app)
        app->SetProgress(QStringLiteral("文書ファイルを出力しています..."), 0, 1, 1);

    CK7CommandProc check;
    if (check.CheckOpenDocuments() != 0) {
        ZWT_TRACE_ERROR();
        return Fail();
    }
    if (check.m_bCancel)
        return Cancelled();
    // The script itself reports its failure, asks PT-K7 to quit and fails when no new document
    // was written.
    CK7ControlScript script;
    const int imported = script.Import(m_nOpenFlag == 1, true, m_strTaggedTextPath, m_strTemplatePath,
                                       m_strTemplateSection, m_strOutputDocPath);
    if (imported == CK7ControlScript::kCancelled)
        return Cancelled();
    if (imported != 0) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CE66_CreateDocFile::ExecProc() [ERROR] %1").arg(m_strOutputDocPath));
        // A document the system would not store, a template or tagged text it would not give:
        // the message with the system's reason.
        if (!script.ShowNamedCause({m_strTemplatePath, m_strTaggedTextPath}, m_strOutputDocPath))
            ShowFailure();
        return 1;
    }
    if (app)
        app->StepSubProgress();
    return 0;
}
