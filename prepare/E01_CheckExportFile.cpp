#include "prepare/E01_CheckExportFile.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "platform/FileCalls.h"
#include "platform/FileWriter.h"
#include "platform/OwnFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kProbeTries = 8;
std::function<void(const QString&)> g_beforeProbeRemoves;

// Removes the file a probe made at `name` (open as `fd`), unless the name has become another file.
void RemoveProbe(int fd, const QString& target, const QByteArray& name)
{
    const int ticket = COwnFiles::AddFile(target); // a signal before the unlink takes it too
    if (g_beforeProbeRemoves)
        g_beforeProbeRemoves(target);
    struct stat made {}, named {};
    if (::fstat(fd, &made) == 0 && ::lstat(name.constData(), &named) == 0 && made.st_dev == named.st_dev &&
        made.st_ino == named.st_ino)
        ::unlink(name.constData());
    ::close(fd);
    COwnFiles::Drop(ticket);
}

// 0 when the file can be written, else the system's error number; nothing on disk changes. A
// FIFO without a reader is refused at once instead of waiting for one. The calls go straight to
// the system: the check puts no file in place. The file probed is the one the writer replaces (a
// link followed even where it leads to no file yet), so the probe meets what the write will meet.
int WriteError(const QString& path)
{
    const QString target = CFileWriter::Target(path);
    if (QFileInfo(target).isDir())
        return EISDIR;
    const QByteArray name = QFile::encodeName(target);
    for (int tries = 0; tries < kProbeTries; ++tries) {
        int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return 0;
        }
        if (errno != ENOENT)
            return errno;
        // Created exclusively, so only a file this check made is removed again.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0) {
            RemoveProbe(fd, target, name);
            return 0;
        }
        if (errno != EEXIST)
            return errno != 0 ? errno : EIO;
        // Another writer made the file between the two tries: that file is the one to try.
    }
    return EEXIST;
}

bool IsOn(short flag) { return flag == 1; }

const CM0807_Intermediate* FindIntermediate(const CM08_Execution& execution, short kind)
{
    for (const auto& entry : execution.m_aIntermediate)
        if (entry->m_nKind == kind)
            return entry.get();
    return nullptr;
}
} // namespace

CKSX* CE01_CheckExportFile::Document()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}

const CZWTINI* CE01_CheckExportFile::Settings()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI() : nullptr;
}

QString CE01_CheckExportFile::ResolvePath(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    const CZWTINI* ini = Settings();
    return ini ? ini->MakeAbsolutePath(p) : p;
}

void CE01_CheckExportFile::BeforeProbeRemoves(std::function<void(const QString&)> act)
{
    g_beforeProbeRemoves = std::move(act);
}

int CE01_CheckExportFile::CheckFile(const QString& path)
{
    ZWT_TRACE("CE01_CheckExportFile::CheckFile");
    if (path.isEmpty())
        return 0;
    const QString fsPath = ResolvePath(path);
    if (const int error = WriteError(fsPath); error != 0) {
        CMessageAlert::ShowCannotWrite(fsPath, CFileCalls::Reason(error));
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_CheckExportFile::CheckIntermediateName(short kind, const QString& fname)
{
    static const char16_t* const kSteps[] = {u"行抽出後", u"ソート後", u"列加工後"};
    // A name of blanks only would be a file named by blanks in the program folder: no name either.
    if (!fname.trimmed().isEmpty() || kind < 0 || kind > 2)
        return 0;
    CMessageAlert(nullptr, 1025, 1020, MessageType::kError, QString::fromUtf16(kSteps[kind]));
    return 1;
}

int CE01_CheckExportFile::CheckCreateSample()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckCreateSample");
    const CKSX* doc = Document();
    const CZWTINI* ini = Settings();
    if ((doc && doc->m_pInitial &&
         (CheckFile(doc->m_pInitial->m_SampleText.GetValue()) != 0 ||
          CheckFile(doc->m_pInitial->m_FrequencyTable.GetValue()) != 0)) ||
        (ini && CheckFile(ini->GetSampleLogFName()) != 0)) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_CheckExportFile::CheckAutoCreateKSX()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckAutoCreateKSX");
    const CZWTINI* ini = Settings();
    if (ini && CheckFile(ini->GetK7ExportTextFName()) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_CheckExportFile::CheckTestExecution()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckTestExecution");
    const CKSX* doc = Document();
    if (!doc || !doc->m_pExecution)
        return 0;
    const CM08_Execution& ex = *doc->m_pExecution;
    const CM0807_Intermediate* columns = FindIntermediate(ex, 2);
    if ((columns && IsOn(columns->m_nOutput) &&
         (CheckIntermediateName(2, columns->m_strFName) != 0 || CheckFile(columns->m_strFName) != 0)) ||
        CheckFile(ex.m_pTestOutputText->m_strFName) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_CheckExportFile::CheckExecution()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckExecution");
    const CKSX* doc = Document();
    const CZWTINI* ini = Settings();
    if (!doc || !doc->m_pExecution || !ini)
        return 0;
    const CM08_Execution& ex = *doc->m_pExecution;
    auto fail = [&] {
        ZWT_TRACE_ERROR();
        return 1;
    };
    for (short kind = 0; kind < 3; ++kind) {
        const CM0807_Intermediate* entry = FindIntermediate(ex, kind);
        if (entry && IsOn(entry->m_nOutput) &&
            (CheckIntermediateName(kind, entry->m_strFName) != 0 || CheckFile(entry->m_strFName) != 0))
            return fail();
    }
    if (IsOn(ex.m_pOutputTable->m_nOutput) && CheckFile(ex.m_pOutputTable->m_strFName) != 0)
        return fail();
    const QString text = IsOn(ex.m_pOutputText->m_nOutput) ? ex.m_pOutputText->m_strFName : ini->GetOutputTextFName();
    if (CheckFile(text) != 0)
        return fail();
    CZWTApp* app = CZWTApp::Instance();
    if (app && app->IsAutoMode() && IsOn(ex.m_pOutputDoc->m_nOutput) && CheckFile(ex.m_pOutputDoc->m_strFName) != 0)
        return fail();
    if (CheckFile(ini->GetCheckUpFName()) != 0)
        return fail();
    return 0;
}

int CE01_CheckExportFile::CheckConvertRTG2KSX()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckConvertRTG2KSX");
    const CKSX* doc = Document();
    const CZWTINI* ini = Settings();
    // The new style sheet takes its result log from the settings, so that log is tested too.
    if ((doc && doc->m_pInitial && CheckFile(doc->m_pInitial->m_RTG.GetValue()) != 0) ||
        (ini && (CheckFile(ini->GetRtgFName()) != 0 || CheckFile(ini->GetRtgFNameKsx()) != 0))) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_CheckExportFile::CheckBackup()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckBackup");
    const CZWTINI* ini = Settings();
    if (ini && CheckFile(ini->GetBackUpFName()) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}
