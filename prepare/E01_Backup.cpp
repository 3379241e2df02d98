#include "prepare/E01_Backup.h"

#include "core/FileOwnerCheck.h"
#include "core/MessageAlert.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/FolderMark.h"
#include "platform/ResolvedPath.h"
#include "platform/StagingFolder.h"
#include "platform/WorkFolder.h"
#include "prepare/E01_CheckExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
const QString kTitle = QStringLiteral("ファイル収集");
const QString kText = QStringLiteral("ファイル収集を実行しています...");
constexpr int kSubSteps = 14;
constexpr int kCaptionOverwrite = 1122;
constexpr int kMsgOverwrite = 1123;

const CZWTINI* Settings()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI() : nullptr;
}

QString Slashed(const QString& path) { return QString(path).replace(u'\\', u'/'); }

QString Join(const QString& folder, const QString& name) { return QDir::cleanPath(folder + u'/' + Slashed(name)); }

fs::path Native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Something is at the path, a dangling link included.
bool IsThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The directory entry a path names: its folder resolved as the system resolves it, its own name
// kept (a link there is the entry, not what it leads to).
QString EntryPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    return Join(CResolvedPath::Of(folder), path.mid(slash + 1));
}

bool Overlap(const QString& a, const QString& b) { return a == b || CE01_Backup::IsBelow(a, b) || CE01_Backup::IsBelow(b, a); }

// True when the target is the source file itself (a link at the target is not: it is replaced).
bool IsSameFile(const QString& source, const QString& target)
{
    if (QFileInfo(target).isSymLink())
        return false;
    std::error_code ec;
    return fs::equivalent(Native(source), Native(target), ec) && !ec;
}

QString LastComponent(const QString& name) { return Slashed(name).section(u'/', -1); }

void LogError(const char* where, const QString& text)
{
    ZWT_LOG(1, QStringLiteral("CE01_Backup::%1() [ERROR] %2").arg(QLatin1String(where), text));
}

// The collection stops at the first file it cannot collect: the box names that file and the reason.
void LogCopyError(const QString& source, const QString& target, const QString& reason)
{
    LogError("FileDirCopy", QStringLiteral("コピーできません。コピー元：%1 コピー先：%2 （%3）").arg(source, target, reason));
    CMessageAlert(nullptr, 9845, 9840, MessageType::kError, target, reason);
}

// A copy replaces the file at `target` (a link there itself, never the file it leads to), so it
// asks that file's owners as every write does: 0 with the claim held, or 1 after the log line.
int ClaimTarget(const QString& source, const QString& target, CFileWriter::Claim* claim)
{
    const QString replaced = QFileInfo(target).isSymLink() ? target : CFileWriter::Target(target);
    QString refusal;
    if (CFileWriter::ClaimResolved(replaced, claim, &refusal) == 0)
        return 0;
    LogCopyError(source, target, refusal.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return 1;
}
} // namespace

CE01_Backup::CE01_Backup() = default;
CE01_Backup::~CE01_Backup() = default;

int CE01_Backup::SelectFolder()
{
    ZWT_TRACE("CE01_Backup::SelectFolder");
    CZWTApp* app = CZWTApp::Instance();
    const CZWTINI* ini = Settings();
    if (!app || !ini)
        return 1;
    const QString start = QDir::cleanPath(ini->GetProgramFolder());
    const QString folder = app->Services().SelectFolder(QStringLiteral("フォルダの選択"), start);
    if (folder.isEmpty())
        return 1;
    SetFolder(folder);
    return 0;
}

void CE01_Backup::SetFolder(const QString& folder)
{
    m_strFolder = folder.isEmpty() ? QString() : QDir::cleanPath(Slashed(folder));
    m_aJobPath = MakeJobPaths(m_strFolder);
}

CE01_Backup::JobPaths CE01_Backup::MakeJobPaths(const QString& folder)
{
    JobPaths paths;
    const CZWTINI* ini = Settings();
    if (!ini || folder.isEmpty())
        return paths;
    const QString names[JobFolderCount] = {ini->GetJobFolder(),       ini->GetJobDbFolder(),
                                           ini->GetJobSampleFolder(), ini->GetJobTableFolder(),
                                           ini->GetJobTableSortFolder(), ini->GetJobTestFolder(),
                                           ini->GetJobWorkFolder(),   ini->GetJobTemplateFolder()};
    for (int i = 0; i < JobFolderCount; ++i)
        paths[size_t(i)] = Join(folder, names[i]);
    return paths;
}

QString CE01_Backup::SysCopyPath(const QString& folder)
{
    const CZWTINI* ini = Settings();
    return ini ? Join(folder, ini->GetBackUpSysFolder()) : QString();
}

QString CE01_Backup::UsrCopyPath(const QString& folder)
{
    const CZWTINI* ini = Settings();
    return ini ? Join(folder, ini->GetBackUpUsrFolder()) : QString();
}

int CE01_Backup::JobFolderOf(SBackupReference::Kind kind)
{
    switch (kind) {
    case SBackupReference::kInput:
        return kJobDB;
    case SBackupReference::kSampleDoc:
    case SBackupReference::kAutoDoc:
    case SBackupReference::kSampleText:
        return kJobSample;
    case SBackupReference::kTable:
        return kJobTable;
    case SBackupReference::kSortTable:
        return kJobSort;
    case SBackupReference::kTemplate:
        return kJobTemplate;
    case SBackupReference::kIntermediate:
        return kJobWork;
    default:
        return kJob;
    }
}

QString CE01_Backup::FilePath(const QString& name)
{
    if (name.isEmpty())
        return name;
    return QDir::cleanPath(CE01_CheckExportFile::ResolvePath(name));
}

std::array<std::pair<QString, QString>, 2> CE01_Backup::InstallationCopies(const QString& folder)
{
    return {{{SysFolder(), SysCopyPath(folder)}, {UsrFolder(), UsrCopyPath(folder)}}};
}

QString CE01_Backup::SysFolder()
{
    const CZWTINI* ini = Settings();
    return ini ? FilePath(ini->GetSysFolder()) : QString();
}

QString CE01_Backup::UsrFolder()
{
    const CZWTINI* ini = Settings();
    return ini ? FilePath(ini->GetUsrFolder()) : QString();
}

bool CE01_Backup::IsBelow(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    QString prefix = QDir::cleanPath(Slashed(folder));
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    const QString cleaned = QDir::cleanPath(Slashed(path));
    return cleaned.size() > prefix.size() && cleaned.startsWith(prefix);
}

QString CE01_Backup::TargetName(const QString& name)
{
    const QString last = LastComponent(name);
    return last == u"." || last == u".." ? QString() : last;
}

bool CE01_Backup::IsSystemTable(const SBackupReference& ref, const QString& folder)
{
    if (ref.kind != SBackupReference::kTable && ref.kind != SBackupReference::kSortTable)
        return false;
    const QString path = FilePath(ref.path);
    return IsBelow(path, SysFolder()) || IsBelow(path, SysCopyPath(folder));
}

QString CE01_Backup::CollectedPath(const QString& path, const QString& folder)
{
    for (const auto& [source, copy] : InstallationCopies(folder))
        if (!source.isEmpty() && (path == source || IsBelow(path, source)))
            return copy + path.mid(source.size());
    return QString();
}

bool CE01_Backup::IsWorkFolder(const QString& path)
{
    const QFileInfo info(path);
    // A run's private folders: its work folder in usr/, and the folder beside an output in which
    // the layout application makes the document (one that a killed run left behind). Known by
    // the program's mark, so that a user's folder of a like name is collected as any other.
    QStringList names;
    bool every = false;
    if (!info.isDir() || info.isSymLink() || !CFolderMark::Read(path, &names, &every))
        return false;
    if (CStagingFolder::IsStagingFolderName(info.fileName()))
        return true;
    return CWorkFolder::IsWorkFolderName(info.fileName()) && QDir::cleanPath(info.absolutePath()) == UsrFolder();
}

void CE01_Backup::SetFolderFile(const QString& folder, QStringList& list)
{
    QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return QString::compare(a.fileName(), b.fileName()) < 0; });
    for (const QFileInfo& entry : entries) {
        const QString path = Join(folder, entry.fileName());
        if (IsWorkFolder(path))
            continue;
        if (entry.isSymLink() || entry.isFile())
            list.append(path);
        else if (entry.isDir())
            SetFolderFile(path, list);
    }
}

std::vector<SBackupReference> CE01_Backup::ListReferences(CKSX& ksx)
{
    std::vector<SBackupReference> list;
    auto add = [&](SBackupReference::Kind kind, QString* name) {
        list.push_back({kind, *name, [name](const QString& value) { *name = value; }});
    };
    CM01_FileProcess& files = *ksx.m_pFileProcess;
    for (const auto& order : files.m_pOrgDB->m_aOrder)
        add(SBackupReference::kInput, &order->m_strFName);
    add(SBackupReference::kSampleDoc, &files.m_pSampleDoc->m_strFName);
    add(SBackupReference::kAutoDoc, &files.m_pKSXAutoDoc->m_strFName);
    CM0905_SampleText* sampleText = &ksx.m_pInitial->m_SampleText;
    list.push_back({SBackupReference::kSampleText, sampleText->GetValue(),
                    [sampleText](const QString& value) { sampleText->SetValue(value); }});
    for (const auto& field : ksx.m_pTextProcess->m_aNewField)
        for (const auto& file : field->m_pConversionTable->m_aFile)
            add(SBackupReference::kTable, &file->m_strFName);
    for (const auto& key : ksx.m_pSortKeys->m_aField)
        for (const auto& table : key->m_aConversionTable)
            add(SBackupReference::kSortTable, &table->m_strFName);
    CM08_Execution& ex = *ksx.m_pExecution;
    add(SBackupReference::kTemplate, &ex.m_pTemplateDoc->m_strFName);
    add(SBackupReference::kOutputTable, &ex.m_pOutputTable->m_strFName);
    add(SBackupReference::kOutputText, &ex.m_pOutputText->m_strFName);
    add(SBackupReference::kOutputDoc, &ex.m_pOutputDoc->m_strFName);
    for (const auto& entry : ex.m_aIntermediate)
        add(SBackupReference::kIntermediate, &entry->m_strFName);
    add(SBackupReference::kOther, &ex.m_pTestTemplateDoc->m_strFName);
    add(SBackupReference::kOther, &ex.m_pTestOutputText->m_strFName);
    add(SBackupReference::kOther, &ex.m_pTestOutputDoc->m_strFName);
    CM09_Initial& initial = *ksx.m_pInitial;
    CM0901_FolderDefinition& folders = initial.m_FolderDefinition;
    for (CM09_PathElement* element : std::initializer_list<CM09_PathElement*>{
             &folders.m_SysFolder, &folders.m_UsrFolder, &folders.m_SysTableFolder, &folders.m_UsrTableFolder,
             &initial.m_FrequencyTable, &initial.m_PreviewText, &initial.m_Log, &initial.m_RTG, &initial.m_BackUp,
             &initial.m_CheckUp})
        list.push_back({SBackupReference::kOther, element->GetValue(),
                        [element](const QString& value) { element->SetValue(value); }});
    return list;
}

int CE01_Backup::ExecProc()
{
    ZWT_TRACE("CE01_Backup::ExecProc");
    m_bCancelled = false;
    CZWTApp* app = CZWTApp::Instance();
    if (!app || !Settings()) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    CE01_CheckExportFile check;
    if (check.CheckBackup() != 0 || CheckFolderNames() != 0 || CheckFolders() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const int opened = OpenKSX();
    if (opened == CKSX::kCancelled) {
        m_bCancelled = true;
        return 0;
    }
    if (opened != CKSX::kOpened || MakePlan() != 0 || CheckShownElsewhere() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // The collected style sheet is a save like any other: a run that holds its lock owns it, and
    // while the collection writes it no run may start on it. A link at its name is replaced, so
    // the file it leads to is nobody's concern here.
    CFileOwnerCheck owners(*app, CFileOwnerCheck::Writer::kSave);
    const QString collected = Join(m_strFolder, LastComponent(m_strKSXFName));
    if (!QFileInfo(collected).isSymLink() && owners.Claim(collected) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (CheckOverWrite() != 0) {
        const int answer = app->Services().ShowMessageBox(CStringTable::Load(kMsgOverwrite),
                                                          CStringTable::Load(kCaptionOverwrite),
                                                          MessageType::kYesNo | MessageType::kWarning);
        if (answer != MessageAnswer::kYes) {
            m_bCancelled = true;
            return 0;
        }
    }

    app->ShowProgress(kTitle, kText, 0, 3, 1);
    struct CloseAtEnd {
        CZWTApp* app;
        ~CloseAtEnd() { app->CloseProgress(); }
    } closer{app};
    auto cancelled = [&] {
        if (!app->StepProgress())
            return false;
        m_bCancelled = true;
        return true;
    };
    if (cancelled())
        return 0;
    if (ExecBackup() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (cancelled())
        return 0;
    if (SaveKSX() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    cancelled();
    return 0;
}

// The folder names of the settings must stay below the chosen folder and name a folder of their own.
int CE01_Backup::CheckFolderNames()
{
    ZWT_TRACE("CE01_Backup::CheckFolderNames");
    const CZWTINI* ini = Settings();
    const std::pair<const char*, QString> names[] = {
        {"BACK_UP_SYS_FOLDER", ini->GetBackUpSysFolder()},   {"BACK_UP_USR_FOLDER", ini->GetBackUpUsrFolder()},
        {"JOB_FOLDER", ini->GetJobFolder()},                 {"JOB_DB_FOLDER", ini->GetJobDbFolder()},
        {"JOB_SAMPLE_FOLDER", ini->GetJobSampleFolder()},    {"JOB_TABLE_FOLDER", ini->GetJobTableFolder()},
        {"JOB_TABLE_SORT_FOLDER", ini->GetJobTableSortFolder()}, {"JOB_WORK_FOLDER", ini->GetJobWorkFolder()},
        {"JOB_TEMPLATE_FOLDER", ini->GetJobTemplateFolder()},
    };
    for (const auto& [section, value] : names) {
        const QString name = Slashed(value);
        const bool absolute = name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':');
        if (name.isEmpty() || absolute || name.split(u'/').contains(QStringLiteral("..")) ||
            QDir::cleanPath(name) == u".") {
            LogError("CheckFolderNames", QStringLiteral("[%1] のフォルダ名は、収集先の中のフォルダを指す相対パスにしてください：%2")
                                             .arg(QLatin1String(section), value));
            return 1;
        }
    }
    return 0;
}

// No copy may land on, in or around the folder it copies or the other installation folder, and
// no job folder inside them. An overlap with the installation names the chosen folder and the
// installation folder; one between folders of the collection comes from the settings' folder
// names and names both.
int CE01_Backup::CheckFolders()
{
    ZWT_TRACE("CE01_Backup::CheckFolders");
    if (m_strFolder.isEmpty()) {
        LogError("CheckFolders", QStringLiteral("収集先フォルダが選択されていません。"));
        return 1;
    }
    const QString sources[] = {SysFolder(), UsrFolder()};
    const QString copies[] = {SysCopyPath(m_strFolder), UsrCopyPath(m_strFolder)};
    const QString resolvedSources[] = {CResolvedPath::Of(sources[0]), CResolvedPath::Of(sources[1])};
    const QString resolvedCopies[] = {CResolvedPath::Of(copies[0]), CResolvedPath::Of(copies[1])};
    auto refuse = [](int id, const QString& first, const QString& second) {
        CMessageAlert(nullptr, id, 9840, MessageType::kError, first, second);
        LogError("CheckFolders", QStringLiteral("収集先のフォルダが重なるため、収集できません：%1 %2").arg(first, second));
        return 1;
    };
    for (const QString& copy : resolvedCopies)
        for (int i = 0; i < 2; ++i)
            if (Overlap(copy, resolvedSources[i]))
                return refuse(9842, m_strFolder, sources[i]);
    if (Overlap(resolvedCopies[0], resolvedCopies[1]))
        return refuse(9843, copies[0], copies[1]);
    for (int j = 0; j < JobFolderCount; ++j) {
        if (j == kJobTest)
            continue;
        const QString job = CResolvedPath::Of(m_aJobPath[size_t(j)]);
        for (int i = 0; i < 2; ++i) {
            if (job == resolvedSources[i] || IsBelow(job, resolvedSources[i]))
                return refuse(9842, m_strFolder, sources[i]);
            if (job == resolvedCopies[i] || IsBelow(job, resolvedCopies[i]))
                return refuse(9843, m_aJobPath[size_t(j)], copies[i]);
        }
    }
    return 0;
}

int CE01_Backup::OpenKSX()
{
    ZWT_TRACE("CE01_Backup::OpenKSX");
    CZWTApp* app = CZWTApp::Instance();
    const CKSX* document = app ? app->GetDocument() : nullptr;
    m_strKSXFName = document ? document->GetPathName() : QString();
    m_pKSX = std::make_unique<CKSX>(m_strKSXFName);
    const int result = m_pKSX->Open();
    if (result != CKSX::kOpened) {
        if (result == CKSX::kFailed)
            ZWT_TRACE_ERROR();
        return result;
    }
    m_aReference = ListReferences(*m_pKSX);
    return 0;
}

// Decides for every entry what is copied where and what the entry becomes, before anything is
// written: one file named twice is copied once, two files that would share a name are refused.
int CE01_Backup::MakePlan()
{
    ZWT_TRACE("CE01_Backup::MakePlan");
    m_aCopy.clear();
    m_aNewName.assign(m_aReference.size(), QString());
    m_aStep.assign(m_aReference.size(), 0);
    QHash<QString, QString> claimed; // target -> source
    int intermediates = 0;
    for (size_t i = 0; i < m_aReference.size(); ++i) {
        const SBackupReference& ref = m_aReference[i];
        static const int kStep[] = {3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 3};
        int step = kStep[ref.kind];
        if (ref.kind == SBackupReference::kIntermediate)
            step = std::min(12 + intermediates++, kSubSteps);
        m_aStep[i] = step;
        const QString path = FilePath(ref.path);
        const QString name = TargetName(ref.path);
        const QFileInfo info(path);
        // A name in the installation follows it into the collection, whether its file exists or not
        // (an output not written yet included); only the leading folder changes.
        m_aNewName[i] = CollectedPath(path, m_strFolder);
        if (ref.kind == SBackupReference::kOther || path.isEmpty())
            continue;
        // A file the system does not let us reach is there: the collection would lack it.
        if (const int error = CFileReason::ReachError(path); error != 0 && error != EISDIR) {
            CMessageAlert::ShowCannotRead(path, CFileReason::Text(error));
            LogError("MakePlan", QStringLiteral("収集できません：%1 （%2）").arg(path, CFileReason::Text(error)));
            return 1;
        }
        if (!info.exists())
            continue; // a missing file outside the installation is neither copied nor changed
        if (name.isEmpty() || !info.isFile()) {
            ZWT_LOG(1, QStringLiteral("CE01_Backup::MakePlan() ファイルではないため収集しません：%1").arg(ref.path));
            continue;
        }
        if (IsSystemTable(ref, m_strFolder))
            continue; // found in the collected system folder
        const QString target = Join(m_aJobPath[size_t(JobFolderOf(ref.kind))], name);
        m_aNewName[i] = target;
        const auto other = claimed.constFind(target);
        if (other != claimed.constEnd()) {
            if (other.value() == path || IsSameFile(other.value(), path))
                continue;
            CMessageAlert(nullptr, 9841, 9840, MessageType::kError, other.value(), path);
            LogError("MakePlan", QStringLiteral("収集先で同じファイル名になります：%1 %2").arg(other.value(), path));
            return 1;
        }
        claimed.insert(target, path);
        if (!IsSameFile(path, target))
            m_aCopy.push_back({path, target, step});
    }
    return 0;
}

QStringList CE01_Backup::Targets() const
{
    QStringList targets{Join(m_strFolder, LastComponent(m_strKSXFName))};
    for (const auto& [source, copy] : InstallationCopies(m_strFolder)) {
        QStringList files;
        SetFolderFile(source, files);
        for (const QString& file : files)
            targets.append(copy + file.mid(source.size()));
    }
    for (const SCopy& copy : m_aCopy)
        targets.append(copy.target);
    return targets;
}

int CE01_Backup::CheckOverWrite()
{
    ZWT_TRACE("CE01_Backup::CheckOverWrite");
    const QStringList targets = Targets();
    return std::any_of(targets.begin(), targets.end(), IsThere) ? 1 : 0;
}

int CE01_Backup::CheckShownElsewhere() const
{
    ZWT_TRACE("CE01_Backup::CheckShownElsewhere");
    CZWTApp* app = CZWTApp::Instance();
    const QStringList shown = app ? app->Services().FilesShownByOtherInstances() : QStringList();
    // The style sheet this window shows is its own as much as another window's is that window's:
    // collected over, it would point at the copies while the window still shows the old names.
    // Its name counts (a link there would be replaced) and so does the file it leads to.
    const QString ownEntry = m_strKSXFName.isEmpty() ? QString() : EntryPath(m_strKSXFName);
    const QString ownFile = QFileInfo(m_strKSXFName).canonicalFilePath();
    if (shown.isEmpty() && ownEntry.isEmpty())
        return 0;
    for (const QString& target : Targets()) {
        // A link at a target is replaced, never written through.
        const QString canonical = QFileInfo(target).isSymLink() ? QString() : QFileInfo(target).canonicalFilePath();
        if ((!ownEntry.isEmpty() && EntryPath(target) == ownEntry) || (!canonical.isEmpty() && canonical == ownFile)) {
            CMessageAlert(nullptr, 9844, 248, MessageType::kError, target);
            LogError("CheckShownElsewhere", QStringLiteral("このウィンドウで開かれているファイルになるため、収集できません：%1").arg(target));
            return 1;
        }
        if (canonical.isEmpty() || !shown.contains(canonical))
            continue;
        CMessageAlert(nullptr, 1045, 248, MessageType::kError, target);
        LogError("CheckShownElsewhere", QStringLiteral("別のウィンドウで開かれているファイルになるため、収集できません：%1").arg(target));
        return 1;
    }
    return 0;
}

bool CE01_Backup::StepSub()
{
    CZWTApp* app = CZWTApp::Instance();
    return app && app->StepSubProgress();
}

int CE01_Backup::ExecBackup()
{
    ZWT_TRACE("CE01_Backup::ExecBackup");
    CZWTApp* app = CZWTApp::Instance();
    app->SetProgress(kText, 0, kSubSteps, 1);
    if (FileDirCopy(SysFolder(), SysCopyPath(m_strFolder)) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (StepSub())
        return 0;
    if (FileDirCopy(UsrFolder(), UsrCopyPath(m_strFolder)) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (StepSub())
        return 0;
    if (MakeJobFolders() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    for (int step = 3; step <= kSubSteps; ++step) {
        for (const SCopy& copy : m_aCopy) {
            if (copy.step == step && CopyFile(copy.source, copy.target) != 0) {
                ZWT_TRACE_ERROR();
                return 1;
            }
        }
        for (size_t i = 0; i < m_aReference.size(); ++i)
            if (m_aStep[i] == step && !m_aNewName[i].isEmpty())
                m_aReference[i].set(m_aNewName[i]);
        if (StepSub())
            return 0;
    }
    return 0;
}

int CE01_Backup::MakeJobFolders()
{
    ZWT_TRACE("CE01_Backup::MakeJobFolders");
    for (int i = 0; i < JobFolderCount; ++i) {
        if (i == kJobTest)
            continue; // named by the settings, never used
        const QString& folder = m_aJobPath[size_t(i)];
        const QFileInfo info(folder);
        if (info.isSymLink() && !QFile::remove(folder)) {
            LogCopyError(QString(), folder, QStringLiteral("リンクを削除できません"));
            return 1;
        }
        if (!QDir().mkpath(folder)) {
            LogCopyError(QString(), folder, QStringLiteral("フォルダを作成できません"));
            return 1;
        }
    }
    return 0;
}

int CE01_Backup::SaveKSX()
{
    ZWT_TRACE("CE01_Backup::SaveKSX");
    const QString target = Join(m_strFolder, LastComponent(m_strKSXFName));
    // A save renames a new file into place; a link there would be written through.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target)) {
        LogCopyError(m_strKSXFName, target, QStringLiteral("リンクを削除できません"));
        return 1;
    }
    if (m_pKSX->Save(target, false) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_Backup::FileDirCopy(const QString& source, const QString& destination)
{
    ZWT_TRACE("CE01_Backup::FileDirCopy");
    if (!QFileInfo(source).isDir()) {
        LogCopyError(source, destination, QStringLiteral("コピー元のフォルダがありません"));
        return 1;
    }
    const QFileInfo target(destination);
    if (target.isSymLink()) {
        if (!QFile::remove(destination)) {
            LogCopyError(source, destination, QStringLiteral("リンクを削除できません"));
            return 1;
        }
    } else if (target.exists() && !target.isDir()) {
        LogCopyError(source, destination, QStringLiteral("同じ名前のファイルがあります"));
        return 1;
    }
    if (!QDir().mkpath(destination)) {
        LogCopyError(source, destination, QStringLiteral("フォルダを作成できません"));
        return 1;
    }
    QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return QString::compare(a.fileName(), b.fileName()) < 0; });
    for (const QFileInfo& entry : entries) {
        const QString path = Join(source, entry.fileName());
        if (IsWorkFolder(path))
            continue;
        if (CopyEntry(path, Join(destination, entry.fileName())) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CE01_Backup::CopyEntry(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    if (info.isSymLink())
        return CopyLink(source, target);
    if (info.isDir())
        return FileDirCopy(source, target);
    if (info.isFile())
        return CopyFile(source, target);
    ZWT_LOG(1, QStringLiteral("CE01_Backup::FileDirCopy() ファイルではないためコピーしません：%1").arg(source));
    return 0;
}

QString CE01_Backup::LinkText(const QString& path, QString* error)
{
    std::error_code ec;
    const fs::path link = fs::read_symlink(Native(path), ec);
    if (ec && error)
        *error = CFileReason::Text(ec.value());
    return ec ? QString() : QFile::decodeName(link.native().c_str());
}

int CE01_Backup::CopyLink(const QString& source, const QString& target)
{
    QString error;
    const QString link = LinkText(source, &error);
    if (!error.isEmpty()) {
        LogCopyError(source, target, error);
        return 1;
    }
    const QFileInfo info(target);
    if (info.isDir() && !info.isSymLink()) {
        LogCopyError(source, target, QStringLiteral("同じ名前のフォルダがあります"));
        return 1;
    }
    CFileWriter::Claim claim;
    if (ClaimTarget(source, target, &claim) != 0)
        return 1;
    if (IsThere(target) && !QFile::remove(target)) {
        LogCopyError(source, target, QStringLiteral("既存のファイルを削除できません"));
        return 1;
    }
    // The link's own text, so that a relative link stays relative.
    if (!QFile::link(link, target)) {
        LogCopyError(source, target, QStringLiteral("リンクを作成できません"));
        return 1;
    }
    return 0;
}

// Copies into a new file beside the target and renames it into place, so the target is replaced
// whole (a link there included) or not at all. The copy keeps the source's last-write time.
int CE01_Backup::CopyFile(const QString& source, const QString& target)
{
    const QFileInfo info(target);
    if (info.isDir() && !info.isSymLink()) {
        LogCopyError(source, target, QStringLiteral("同じ名前のフォルダがあります"));
        return 1;
    }
    CFileWriter::Claim claim; // held until the copy is in place
    if (ClaimTarget(source, target, &claim) != 0)
        return 1;
    // A name that fits beside the target whatever the target's length.
    QString temp = CFileWriter::TempName(info.absoluteFilePath());
    while (IsThere(temp))
        temp = CFileWriter::TempName(info.absoluteFilePath());
    QFile file(source);
    QString error;
    if (!file.copy(temp)) {
        error = CFileReason::Of(file);
    } else {
        // Read-only copies included: the time is set without opening the file.
        std::error_code ec;
        const fs::file_time_type time = fs::last_write_time(Native(source), ec);
        if (!ec)
            fs::last_write_time(Native(temp), time, ec);
        if (!ec && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
            ec = std::error_code(errno, std::generic_category());
        if (ec)
            error = CFileReason::Text(ec.value());
    }
    if (!error.isEmpty()) {
        QFile::remove(temp);
        LogCopyError(source, target, error);
        return 1;
    }
    return 0;
}
