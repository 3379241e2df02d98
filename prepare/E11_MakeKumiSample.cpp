#include "prepare/E11_MakeKumiSample.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/K7ControlScript.h"
#include "model/KSX.h"
#include "prepare/E01_CheckExportFile.h"

int CE11_MakeKumiSample::ExecProc(CKSX* doc)
{
    ZWT_TRACE("CE11_MakeKumiSample::ExecProc");
    CZWTApp* app = CZWTApp::Instance();
    if (!doc && app)
        doc = app->GetDocument();
    if (!doc || !doc->m_pFileProcess || !doc->m_pInitial) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const CM01_FileProcess& fp = *doc->m_pFileProcess;
    const bool overwrite = fp.m_pLayoutFile->GetOutput() == 0;
    const QString text = CE01_CheckExportFile::ResolvePath(doc->m_pInitial->m_SampleText.GetValue());
    const QString sampleDoc = CE01_CheckExportFile::ResolvePath(fp.m_pSampleDoc->GetFName());
    // The import fails, and asks PT-K7 to quit, when the script cannot run, ends with an error
    // or leaves the sample document as it was. A cancel is noticed by the caller's next step.
    const int imported =
        CK7ControlScript().Import(true, overwrite, text, sampleDoc, fp.m_pSampleDoc->GetSection(), sampleDoc);
    if (imported == CK7ControlScript::kCancelled)
        return 0;
    if (imported != 0) {
        ZWT_LOG(1, QStringLiteral("CE11_MakeKumiSample::ExecProc() [ERROR] %1").arg(sampleDoc));
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}
