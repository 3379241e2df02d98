/*
 * Copies the style sheet's sample document to the template path and starts the script that turns
 * the copy into a template. ExecProc first rules out that both paths are the same file, then has
 * the open documents checked, and only then copies and starts the script. From that check on, the
 * failures handled here ask the application to quit.
 */
#include "prepare/E01_CreateK7Template.h"

#include "core/K7CommandProc.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/K7ControlScript.h"
#include "model/KSX.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "prepare/E01_CheckExportFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
// canonicalFilePath() resolves links, so two names of one file compare equal, but it is empty for
// a missing file. Unless both exist, the absolute paths are compared instead.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The whole copy appears at once; an existing file there is replaced only by a complete copy.
bool CopyOver(const QString& from, const QString& to, QString* why)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *why = CFileReason::Of(source);
        return false;
    }
    // readAll() returns what it got even when reading breaks off, so only the error test after it
    // keeps a shortened copy from being written.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        *why = CFileReason::Of(source);
        return false;
    }
    return CFileWriter::WriteWhole(to, bytes, why) == 0;
}
} // namespace

CE01_CreateK7Template::CE01_CreateK7Template(const QString& templatePath) : m_strTemplatePath(templatePath) {}

int CE01_CreateK7Template::ExecProc(CKSX* doc)
{
    ZWT_TRACE("CE01_CreateK7Template::ExecProc");
    CZWTApp* app = CZWTApp::Instance();
    if (!doc && app)
        doc = app->GetDocument();
    // Without a document or file process the path stays empty; that passes the test for the same
    // file and fails at the copy step.
    const QString sampleDoc = doc && doc->m_pFileProcess
                                  ? CE01_CheckExportFile::ResolvePath(doc->m_pFileProcess->m_pSampleDoc->GetFName())
                                  : QString();
    const QString target = CE01_CheckExportFile::ResolvePath(m_strTemplatePath);
    // The sample document is never replaced by a template of itself; nothing is started yet.
    if (!sampleDoc.isEmpty() && SameFile(sampleDoc, target)) {
        ZWT_LOG(1, QStringLiteral("CE01_CreateK7Template::ExecProc() [ERROR] the template is the sample document: %1").arg(target));
        ZWT_TRACE_ERROR();
        return 1;
    }
    CK7CommandProc check;
    if (check.CheckOpenDocuments() != 0) {
        ZWT_TRACE_ERROR();
        CK7CommandProc().QuitApplication();
        return 1;
    }
    // A cancel shows only in this flag, not in the check's result. It ends with 0 before the
    // target is touched.
    if (check.m_bCancel)
        return 0;
    QString why;
    // The empty path is tested first, so CopyOver is not called for it and the log line then has
    // no reason after the colon.
    if (sampleDoc.isEmpty() || !CopyOver(sampleDoc, target, &why)) {
        ZWT_LOG(1, QStringLiteral("CE01_CreateK7Template::ExecProc() [ERROR] copy %1 -> %2: %3").arg(sampleDoc, target, why));
        ZWT_TRACE_ERROR();
        CK7CommandProc().QuitApplication();
        return 1;
    }
    // A script that cannot be started has asked PT-K7 to quit already.
    if (CK7ControlScript().Template(target) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}
