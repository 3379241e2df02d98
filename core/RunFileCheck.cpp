/*
 * Collects the files a run or a save touches into one list, each marked as read or written, and
 * refuses the job before a written path can damage another file. The public constructor fills the
 * list in the order installation files, job inputs, outputs; CheckSaveTarget builds a smaller list
 * through the private constructor, with no app and the save caption. CheckFiles then compares
 * identities (device and inode, or resolved place), and CheckOutputs asks the owners only after
 * that passes. The Refuse functions log, show the message and return 1, so callers pass their
 * result straight on. The checks describe the disk at the moment they run.
 */
#include "core/RunFileCheck.h"

#include "core/FileOwnerCheck.h"
#include "core/K7CommandProc.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "model/M030100_ConvTableFile.h"
#include "model/M0807_Intermediate.h"
#include "model/M08_Execution.h"
#include "model/M09_Initial.h"
#include "platform/ResolvedPath.h"
#include "platform/TextTemplate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {
constexpr int kMsgSameFile = 1005, kMsgNotAFile = 1007, kMsgControlCharacter = 1013, kMsgSaveInInstallation = 1046;
constexpr int kCaptionSave = 271;

QString Slashes(QString path) { return path.replace(u'\\', u'/'); }

// Where a path leads: the file's identity when it exists, else its place with the folder's links
// resolved (a link that leads nowhere yet stands for its target).
struct Identity {
    // Selects which of the other fields count: dev and ino when true, place when false.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    QString place;
};

// stat follows links, so a symbolic link and its target, or two hard links, give the same device
// and inode. When stat fails for whatever reason, not only because the file is missing, the
// resolved place is used instead.
Identity Identify(const QString& path)
{
    Identity id;
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (::stat(local.constData(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        return id;
    }
    id.place = CResolvedPath::Of(path);
    return id;
}

bool Same(const Identity& a, const Identity& b)
{
    // One path that could be reached and one that could not are taken as different files; their
    // fields could not be compared anyway.
    if (a.exists != b.exists)
        return false;
    // An inode number is unique only within one device, so both numbers have to match.
    return a.exists ? a.dev == b.dev && a.ino == b.ino : a.place == b.place;
}

QString Named(const CRunFileCheck::File& f) { return f.role + QStringLiteral("：") + f.path; }

// The space (0x20) is the first character that passes; of the characters above it only DEL (0x7F)
// is caught.
bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

bool HasControlCharacter(const QString& path) { return std::any_of(path.cbegin(), path.cend(), IsControl); }

// The name with each control character shown as its picture (U+2400 and after: "␉" for a TAB,
// "␊" for a line feed, "␡" for DEL), so that the message shows where it is.
QString Visible(QString path)
{
    // Adding the code to 0x2400 works for the codes below 0x20: a TAB, 0x09, becomes U+2409. For
    // DEL the sum would be U+247F, which is not its picture, hence the separate case.
    for (QChar& c : path)
        if (IsControl(c))
            c = QChar(c.unicode() == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + c.unicode()));
    return path;
}
} // namespace

bool CRunFileCheck::SameFile(const QString& a, const QString& b) { return Same(Identify(a), Identify(b)); }

bool CRunFileCheck::IsOtherThanRegularFile(const QString& path)
{
    struct stat st {};
    // A missing path gives false, so an output still to be created passes. A link to a folder or a
    // device gives true, because stat looks at the target.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Empty paths are dropped here, which lets callers pass unset settings and names without testing
// them first. The path is stored as given; resolving is left to the checks.
void CRunFileCheck::Add(const QString& path, const QString& role, bool write)
{
    if (!path.isEmpty())
        m_files.append({path, role, write});
}

// Setting m_app is what makes CheckOutputs and CheckStatusFile ask the owners as well. The order
// of the three calls decides which file a message names when an output matches several, since
// CheckFiles reports the first match in the list.
CRunFileCheck::CRunFileCheck(CZWTApp& app, Run run) : m_app(&app)
{
    AddInstallationFiles(app);
    AddJobFiles(app, run);
    AddOutputs(app, run);
}

namespace {
// An output's path as the run opens it: "\\" separators become "/", and a relative path is taken
// from the program folder.
QString OutputPath(CZWTApp& app, const QString& value)
{
    const QString p = Slashes(value);
    return app.GetINI() ? app.GetINI()->MakeAbsolutePath(p) : p;
}

// Only the value 1 switches an output on; other nonzero values count as off.
bool IsOn(short flag) { return flag == 1; }
} // namespace

// The object made here has no app and holds just the installation's files and the one target, so
// the job's inputs do not stand in the way of a save. The caption must be set before CheckFiles:
// it also turns off the control character check and selects the message for a protected folder.
// Claim comes last, so no lock is asked for on a path already refused.
int CRunFileCheck::CheckSaveTarget(CZWTApp& app, const QString& path, bool shownHere, CFileOwnerCheck& owners)
{
    CRunFileCheck files;
    files.m_nCaption = kCaptionSave;
    files.AddInstallationFiles(app);
    files.Add(Slashes(path), QStringLiteral("スタイルシート"), true);
    if (files.CheckFiles() != 0)
        return 1;
    return owners.Claim(Slashes(path), shownHere);
}

// Adds files the run must leave alone as read entries, and whole folders as protected places.
// Without settings it stops early and keeps the entries made up to there.
void CRunFileCheck::AddInstallationFiles(CZWTApp& app)
{
    const QString programFile = QStringLiteral("プログラムファイル");
    // Qt can tell the program's path only once an application object exists.
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationFilePath();
        Add(program, programFile, false);
        Add(QFileInfo(program).absolutePath() + QStringLiteral("/zwt.version"), programFile, false);
    }
    const QString log = QStringLiteral("ログファイル");
    Add(CTraceLog::CurrentFile(), log, false);
    if (!app.m_strStatusFile.isEmpty())
        Add(app.m_strStatusFile, QStringLiteral("ステータスファイル"), false);
    const CZWTINI* ini = app.GetINI();
    if (!ini)
        return;
    Add(ini->GetIniPath(), QStringLiteral("設定ファイル"), false);
    const QString logPattern = ini->MakeAbsolutePath(ini->GetLogFName());
    // The log of each month is listed, not just the current one. Paths that repeat do no harm,
    // because CheckFiles compares a pair only when at least one of the two is an output.
    for (int month = 1; month <= 12; ++month)
        Add(TextTemplate::FillD(logPattern, month), log, false);
    const QString systemFile = QStringLiteral("システムフォルダのファイル");
    // The folders are stored resolved because RefuseInProtectedFolder compares them as text with
    // an output's resolved place. "sys" is appended without a separator, so the program folder has
    // to end in one.
    for (const QString& folder : {ini->GetProgramFolder() + QStringLiteral("sys"), ini->GetSysFolder(),
                                  ini->GetSysTableFolder(), ini->GetLayoutSoftExeFolder(), ini->GetExeShowFilesExeFolder()})
        if (!folder.isEmpty())
            m_protectedFolders.append({CResolvedPath::Of(ini->MakeAbsolutePath(folder)), systemFile,
                                       QStringLiteral("システムフォルダ")});
    AddLayoutApplications(*ini);
    AddManuals(*ini);
}

// The layout application's programs: the control scripts each configured application runs, and
// the application itself wherever it is started from.
void CRunFileCheck::AddLayoutApplications(const CZWTINI& ini)
{
    const QString role = QStringLiteral("レイアウトソフトのプログラム");
    // Both parts are needed: with an empty name the entry would be the folder itself instead of a
    // script in it.
    auto scripts = [&](const QString& folder, const QStringList& names) {
        for (const QString& name : names)
            if (!folder.isEmpty() && !name.isEmpty())
                Add(ini.MakeAbsolutePath(Slashes(folder)) + u'/' + Slashes(name), role, false);
    };
    scripts(ini.GetLayoutSoftExeFolder(), {ini.GetLayoutSoftImportExe(), ini.GetLayoutSoftIvImportExe(),
                                           ini.GetLayoutSoftExportExe(), ini.GetLayoutSoftTemplateExe()});
    const QStringList& folders = ini.GetSoftList(CZWTINI::kSoftExeFolder);
    for (qsizetype j = 0; j < folders.size(); ++j) {
        QStringList names;
        // The lists run in parallel, one position for each application. value(j) gives an empty
        // string where a list is shorter than the folder list, and scripts skips it.
        for (CZWTINI::SoftKey key : {CZWTINI::kSoftImportExe, CZWTINI::kSoftIvImportExe, CZWTINI::kSoftExportExe,
                                     CZWTINI::kSoftTemplateExe})
            names.append(ini.GetSoftList(key).value(j));
        scripts(folders[j], names);
    }
    Add(CK7CommandProc::ApplicationPath(), role, false);
    Add(CK7CommandProc::InstalledPath(ini.GetProgramFolder()), role, false);
}

// The manuals the help menu opens, and the folder they came in (with its pictures) when it is a
// folder of the installation's own: below the program folder, apart from the user's folder.
void CRunFileCheck::AddManuals(const CZWTINI& ini)
{
    // The closing slash keeps the prefix tests on whole folder names: "/opt/app2/" does not start
    // with "/opt/app/".
    const QString program = CResolvedPath::Of(ini.GetProgramFolder()) + u'/';
    const QString user = CResolvedPath::Of(ini.MakeAbsolutePath(ini.GetUsrFolder())) + u'/';
    for (const auto& [path, role] : {std::pair{ini.GetHelpGuide(), QStringLiteral("ユーザーズガイド")},
                                     std::pair{ini.GetHelpReference(), QStringLiteral("リファレンス")}}) {
        if (path.isEmpty())
            continue;
        const QString manual = ini.MakeAbsolutePath(path);
        Add(manual, role, false);
        const QString folder = CResolvedPath::FolderOf(manual) + u'/';
        // With the program in /opt/app/ and the user's folder /opt/app/usr/, a manual in
        // /opt/app/manual/ protects that folder. A manual directly in /opt/app/ protects only
        // itself, since otherwise every output below the program folder would be refused. The last
        // two tests leave out a folder inside the user's folder and one that contains it.
        if (folder.startsWith(program) && folder != program && !folder.startsWith(user) && !user.startsWith(folder))
            m_protectedFolders.append(
                {folder.chopped(1), QStringLiteral("マニュアルのファイル"), QStringLiteral("マニュアルのフォルダ")});
    }
}

// Lists what the job reads, so that an output cannot replace it. Without an open document only the
// command line's files are listed; with a document that lacks its file or execution part, its own
// path is added too.
void CRunFileCheck::AddJobFiles(CZWTApp& app, Run run)
{
    const QString sheet = QStringLiteral("スタイルシート");
    if (app.IsAutoMode())
        Add(Slashes(app.m_strKSXFile), sheet, false);
    for (const QString& input : app.m_aInputFiles)
        Add(Slashes(input), QStringLiteral("入力ファイル"), false);
    const CKSX* doc = app.GetDocument();
    if (!doc)
        return;
    Add(Slashes(doc->GetPathName()), sheet, false);
    if (!doc->m_pFileProcess || !doc->m_pExecution)
        return;
    for (const auto& order : doc->m_pFileProcess->m_pOrgDB->m_aOrder)
        Add(Slashes(order->GetFName()), QStringLiteral("入力ファイル"), false);
    for (const CM030100_ConvTableFile* table : doc->GetConvTableReferences())
        Add(table->GetFilePath(), QStringLiteral("変換テーブル"), false);
    // The sample creation writes its sample document in place: there it is an output (AddOutputs),
    // also where the automatic statements' document or a template is the same file (the user chose
    // the sample document as the template; the sample creation reads no template).
    const CM08_Execution& ex = *doc->m_pExecution;
    const QString sampleDoc = doc->m_pFileProcess->m_pSampleDoc->GetFName();
    // Were the sample document also listed as an input, the sample creation would be refused for
    // colliding with itself. Both paths go through OutputPath first, so a relative and an absolute
    // spelling of the file are recognised as one.
    const auto isSampleDoc = [&](const QString& path) {
        return run == Run::kSample && !path.isEmpty() && !sampleDoc.isEmpty()
               && SameFile(OutputPath(app, path), OutputPath(app, sampleDoc));
    };
    const QString documents[][2] = {
        {OutputPath(app, ex.m_pTemplateDoc->GetFName()), QStringLiteral("テンプレートファイル")},
        {OutputPath(app, ex.m_pTestTemplateDoc->GetFName()), QStringLiteral("テスト実行用テンプレートファイル")},
        {Slashes(sampleDoc), QStringLiteral("サンプル文書ファイル")},
        {Slashes(doc->m_pFileProcess->m_pKSXAutoDoc->GetFName()), QStringLiteral("サンプル文書ファイル")},
    };
    for (const auto& [path, role] : documents)
        if (!isSampleDoc(path))
            Add(path, role, false);
}

// Adds only what the given run writes, with optional files depending on their output flags.
// Without a document or settings there are no outputs, and CheckFiles then has nothing to refuse.
void CRunFileCheck::AddOutputs(CZWTApp& app, Run run)
{
    const CKSX* doc = app.GetDocument();
    const CZWTINI* ini = app.GetINI();
    if (!doc || !doc->m_pExecution || !doc->m_pInitial || !ini)
        return;
    const CM08_Execution& ex = *doc->m_pExecution;
    auto output = [&](const QString& path, const QString& role) { Add(OutputPath(app, path), role, true); };
    switch (run) {
    case Run::kBatch:
        AddBatchOutputs(ex, *ini, output);
        break;
    case Run::kTest:
        for (const auto& entry : ex.m_aIntermediate)
            if (entry->m_nKind == 2 && IsOn(entry->m_nOutput))
                output(entry->m_strFName, QStringLiteral("列加工後の中間ファイル"));
        output(ex.m_pTestOutputText->m_strFName, QStringLiteral("テスト実行用タグ付きテキスト"));
        if (IsOn(ex.m_pTestOutputDoc->m_nOutput))
            output(ex.m_pTestOutputDoc->m_strFName, QStringLiteral("テスト実行用出力文書ファイル"));
        break;
    case Run::kSample:
        output(doc->m_pFileProcess->m_pSampleDoc->GetFName(), QStringLiteral("サンプル文書ファイル"));
        output(doc->m_pInitial->m_SampleText.GetValue(), QStringLiteral("サンプル文書用タグ付きテキスト"));
        output(doc->m_pInitial->m_FrequencyTable.GetValue(), QStringLiteral("字数分布表"));
        output(ini->GetSampleLogFName(), QStringLiteral("サンプル作成結果ファイル"));
        break;
    case Run::kAutoStatements:
        output(ini->GetK7ExportTextFName(), QStringLiteral("スタイル文自動生成用タグ付きテキスト"));
        break;
    case Run::kExtractionTest:
        output(ini->GetExeShowFilesExtractedRecFname1(), QStringLiteral("行抽出テストファイル"));
        break;
    case Run::kExtractAndSortTest:
        // This run writes two files: its extraction result here and, by falling through, the sort
        // result of the next case.
        output(ini->GetExeShowFilesSortedRecFname1(), QStringLiteral("行抽出テストファイル"));
        [[fallthrough]];
    case Run::kSortTest:
        output(ini->GetExeShowFilesSortedRecFname2(), QStringLiteral("ソートテストファイル"));
        break;
    }
}

void CRunFileCheck::AddBatchOutputs(const CM08_Execution& ex, const CZWTINI& ini, const OutputAdder& output)
{
    static const char16_t* const kIntermediate[] = {u"行抽出後の中間ファイル", u"ソート後の中間ファイル",
                                                     u"列加工後の中間ファイル"};
    for (const auto& entry : ex.m_aIntermediate)
        if (IsOn(entry->m_nOutput) && entry->m_nKind >= 0 && entry->m_nKind < 3)
            output(entry->m_strFName, QString::fromUtf16(kIntermediate[entry->m_nKind]));
    if (IsOn(ex.m_pOutputTable->m_nOutput))
        output(ex.m_pOutputTable->m_strFName, QStringLiteral("出力テーブル"));
    const bool document = IsOn(ex.m_pOutputDoc->m_nOutput);
    // The tagged text is listed for the document too, even when its own output is off; its path
    // then comes from the settings instead of the job. The check sheet goes with it in both cases.
    if (IsOn(ex.m_pOutputText->m_nOutput) || document) {
        output(IsOn(ex.m_pOutputText->m_nOutput) ? ex.m_pOutputText->m_strFName : ini.GetOutputTextFName(),
               QStringLiteral("タグ付きテキスト"));
        output(ini.GetCheckUpFName(), QStringLiteral("出力データチェックシート"));
    }
    if (document)
        output(ex.m_pOutputDoc->m_strFName, QStringLiteral("出力文書ファイル"));
}

int CRunFileCheck::Refuse(const File& a, const File& b) const
{
    ZWT_LOG(1, QStringLiteral("CRunFileCheck [ERROR] %1 / %2").arg(Named(a), Named(b)));
    CMessageAlert(nullptr, kMsgSameFile, m_nCaption, MessageType::kError, Named(a), Named(b));
    return 1;
}

int CRunFileCheck::RefuseNotAFile(const File& f) const
{
    ZWT_LOG(1, QStringLiteral("CRunFileCheck [ERROR] not a regular file: %1").arg(Named(f)));
    CMessageAlert(nullptr, kMsgNotAFile, m_nCaption, MessageType::kError, Named(f));
    return 1;
}

int CRunFileCheck::RefuseControlCharacter(const File& f) const
{
    // The changed path serves the log and the message only; it no longer names the file on disk.
    const File shown{Visible(f.path), f.role, true};
    ZWT_LOG(1, QStringLiteral("CRunFileCheck [ERROR] control character in a name: %1").arg(Named(shown)));
    CMessageAlert(nullptr, kMsgControlCharacter, m_nCaption, MessageType::kError, Named(shown));
    return 1;
}

int CRunFileCheck::RefuseInProtectedFolder(const File& f) const
{
    const QString place = CResolvedPath::Of(f.path);
    for (const Folder& folder : m_protectedFolders) {
        // The added slash stops /opt/app/sys from matching /opt/app/sys2/a.txt. A place that
        // already ends in a slash, such as the root, is used as it is, because a doubled slash
        // would match nothing.
        if (!place.startsWith(folder.place.endsWith(u'/') ? folder.place : folder.place + u'/'))
            continue;
        // A save loses no file there: the folder is simply not the user's.
        if (m_nCaption == kCaptionSave) {
            ZWT_LOG(1, QStringLiteral("CRunFileCheck [ERROR] a save in an installation folder: %1").arg(Named(f)));
            CMessageAlert(nullptr, kMsgSaveInInstallation, m_nCaption, MessageType::kError, Named(f),
                          Named({folder.place, folder.name, false}));
            return 1;
        }
        // A name not there yet is no second file: the folder it would be made in is named.
        if (!QFileInfo::exists(place))
            return Refuse(f, {folder.place, folder.name, false});
        return Refuse(f, {place, folder.role, false});
    }
    return 0;
}

// The owners are asked last and only about written files. An object without an app, as
// CheckSaveTarget makes, ends after CheckFiles.
int CRunFileCheck::CheckOutputs() const
{
    if (CheckFiles() != 0)
        return 1;
    if (!m_app)
        return 0;
    CFileOwnerCheck owners(*m_app, CFileOwnerCheck::Writer::kRun);
    for (const File& f : m_files)
        if (f.write && owners.Check(f.path) != 0)
            return 1;
    return 0;
}

int CRunFileCheck::CheckFiles() const
{
    // A name the system takes with a TAB or a line break in it is no name a user meant.
    if (m_nCaption != kCaptionSave)
        for (const File& f : m_files)
            if (f.write && HasControlCharacter(f.path))
                return RefuseControlCharacter(f);
    // Identities are taken once for each file, so the pairwise loop does not touch the disk again
    // for them. ids[i] must keep belonging to m_files[i].
    QList<Identity> ids;
    ids.reserve(m_files.size());
    for (const File& f : m_files)
        ids.append(Identify(f.path));
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (!m_files[i].write)
            continue;
        if (IsOtherThanRegularFile(m_files[i].path))
            return RefuseNotAFile(m_files[i]);
        // An output is compared with every read file but only with outputs before it, so a pair of
        // outputs is met once. If outputs 5 and 8 are the same file, i=5 passes over j=8, and i=8
        // finds j=5 and names file 5 first. Against a read file, the output is named first.
        for (qsizetype j = 0; j < m_files.size(); ++j)
            if (j != i && (!m_files[j].write || j < i) && Same(ids[i], ids[j]))
                return m_files[j].write ? Refuse(m_files[j], m_files[i]) : Refuse(m_files[i], m_files[j]);
        if (RefuseInProtectedFolder(m_files[i]) != 0)
            return 1;
    }
    return 0;
}

// The status path must not also be in m_files: if the app's m_strStatusFile was still set to it
// when this object was built, it would match its own entry and be refused.
int CRunFileCheck::CheckStatusFile(const QString& statusPath) const
{
    const File status{statusPath, QStringLiteral("ステータスファイル"), true};
    if (HasControlCharacter(statusPath))
        return RefuseControlCharacter(status);
    if (IsOtherThanRegularFile(statusPath))
        return RefuseNotAFile(status);
    const Identity id = Identify(statusPath);
    // Read and written entries are both compared, since the status file may replace neither.
    for (const File& f : m_files)
        if (Same(id, Identify(f.path)))
            return Refuse(status, f);
    if (RefuseInProtectedFolder(status) != 0)
        return 1;
    return m_app ? CFileOwnerCheck(*m_app, CFileOwnerCheck::Writer::kRun).Check(statusPath) : 0;
}
