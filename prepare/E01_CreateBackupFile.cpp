/*
 * Writes the numbered list of what a collection gathered, pairing old paths with new ones.
 * ExecProc hands over to ExportBackupFile, which opens the log, lists the copied installation
 * folders, then the referenced files by category, then the style sheet, and commits the log last.
 * WriteEntry serves the first two groups and raises m_nCount, the running number that also gives
 * the closing total. A listed file that cannot be read ends the run with a box before the commit.
 */
#include "prepare/E01_CreateBackupFile.h"

#include "core/FileUtility.h"
#include "core/NumberFormat.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/E65_FileError.h"
#include "platform/Utf16TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const CZWTINI* Settings()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI() : nullptr;
}

// The categories of the referenced files, in the order of the log.
struct SCategory {
    SBackupReference::Kind kind;
    const char16_t* label;
};
// The table's order decides the log's order, whatever order the references come in. Two kinds
// share one label, so their entries form two runs under it, kOutputTable first.
const SCategory kCategories[] = {
    {SBackupReference::kInput, u"②オリジナルDB"},
    {SBackupReference::kSampleText, u"④サンプル文書ファイル"},
    {SBackupReference::kTable, u"⑤変換テーブル"},
    {SBackupReference::kSortTable, u"⑥ソート用テーブル"},
    {SBackupReference::kTemplate, u"⑦使用するテンプレート"},
    {SBackupReference::kOutputTable, u"⑧一括実行用タグ付きテキスト"},
    {SBackupReference::kOutputText, u"⑧一括実行用タグ付きテキスト"},
    {SBackupReference::kOutputDoc, u"⑨一括実行用文書ファイル"},
    {SBackupReference::kIntermediate, u"⑩中間ファイル"},
};

// isFile() follows a symbolic link: a link to an existing file passes, a link whose target is
// missing does not.
bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }
} // namespace

// Members are initialised in the order of their declaration, so m_strFolder has to stay declared
// before m_aJobPath, which is built from it.
CE01_CreateBackupFile::CE01_CreateBackupFile(const QString& folder, const QString& ksxFName,
                                             std::vector<SBackupReference> references)
    : m_strFolder(QDir::cleanPath(QString(folder).replace(u'\\', u'/'))),
      m_aJobPath(CE01_Backup::MakeJobPaths(m_strFolder)),
      m_strKSXFName(ksxFName),
      m_aReference(std::move(references))
{
}

CE01_CreateBackupFile::~CE01_CreateBackupFile() = default;

int CE01_CreateBackupFile::ExecProc()
{
    ZWT_TRACE("CE01_CreateBackupFile::ExecProc");
    if (ExportBackupFile() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

// Opens the file instead of only asking for its size, so that an unreadable file gives an empty
// text. Callers take the empty text as the failure signal.
QString CE01_CreateBackupFile::GetFileSizeText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return FormatThousands(file.size());
}

QString CE01_CreateBackupFile::GetFileDateText(const QString& path)
{
    const QDateTime time = QFileInfo(path).lastModified().toLocalTime();
    // A file without a valid time, such as a missing one, still gets a text; a date problem
    // therefore never fails an entry, only the size does.
    if (!time.isValid())
        return QStringLiteral("0/0/0 -1:-1:-1");
    // Plain numbers without padding: 5 March 2024, 09:07:02 becomes "2024/3/5 9:7:2".
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

void CE01_CreateBackupFile::ShowReadError(const QString& path) const
{
    QString why;
    CheckFileReadable(path, &why); // the system says why, where it can
    E65_ShowFileError(path, why.isEmpty() ? QStringLiteral("ファイルを読み込めません。") : why);
}

int CE01_CreateBackupFile::WriteEntry(CUtf16TextFile& file, const QString& label, const QString& oldPath,
                                      const QString& newPath)
{
    QString line;
    if (QFileInfo(newPath).isSymLink()) {
        // Copied as a link: its target's size and time are not what was collected.
        QString error;
        const QString target = CE01_Backup::LinkText(newPath, &error);
        if (!error.isEmpty()) {
            ShowReadError(newPath);
            return 1;
        }
        // The three texts go into one arg() call, which fills all places in a single pass. With
        // chained calls, a "%2" inside a link target would be taken for a place to fill.
        line = QStringLiteral("%1)分類=%2,リンク先=%3").arg(QString::number(m_nCount + 1), label, target);
    } else {
        const QString size = GetFileSizeText(newPath);
        if (size.isEmpty()) {
            ShowReadError(newPath);
            return 1;
        }
        line = QStringLiteral("%1)分類=%2,更新日時=%3,ファイルサイズ=%4バイト")
                   .arg(QString::number(m_nCount + 1), label, GetFileDateText(newPath), size);
    }
    // Raised only once the entry's data could be read, which is why the texts above use m_nCount +
    // 1.
    ++m_nCount;
    file.WriteLine(line);
    file.WriteLine(QStringLiteral("旧：") + oldPath);
    file.WriteLine(QStringLiteral("新：") + newPath);
    return 0;
}

int CE01_CreateBackupFile::ExportBackupFile()
{
    ZWT_TRACE("CE01_CreateBackupFile::ExportBackupFile");
    const CZWTINI* ini = Settings();
    if (!ini) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const QString logPath = CE01_Backup::FilePath(ini->GetBackUpFName());
    // Lets a second run on the same object number from 1 again.
    m_nCount = 0;
    CUtf16TextFile file;
    auto fail = [&] {
        ZWT_TRACE_ERROR();
        return 1;
    };
    if (file.Open(logPath) != 0) {
        E65_ShowFileError(logPath, file.ErrorString());
        return fail();
    }
    file.WriteLine(u"★★★ ファイル収集結果 ★★★");

    // The installation's folders, as found at their place in the collection.
    for (const auto& [source, copy] : CE01_Backup::InstallationCopies(m_strFolder)) {
        QStringList files;
        CE01_Backup::SetFolderFile(source, files);
        for (const QString& oldPath : files) {
            // Swaps the leading source folder for its copy: with source "C:/app/sys" and copy
            // "D:/job/sys", "C:/app/sys/a/b.txt" becomes "D:/job/sys/a/b.txt".
            const QString newPath = copy + oldPath.mid(source.size());
            // The log may lie inside a copied folder and must not list itself. The separate link
            // test keeps links whose target is missing, which IsFile alone would drop.
            if (QString::compare(newPath, logPath, Qt::CaseInsensitive) == 0 ||
                (!IsFile(newPath) && !QFileInfo(newPath).isSymLink()))
                continue;
            if (WriteEntry(file, QStringLiteral("①固定ファイル"), oldPath, newPath) != 0)
                return fail();
        }
    }

    // The files the style sheet names, category by category.
    for (const SCategory& category : kCategories) {
        // One pass over the references per category groups the entries; within a category they
        // keep the order of m_aReference.
        for (const SBackupReference& ref : m_aReference) {
            if (ref.kind != category.kind)
                continue;
            const QString oldPath = CE01_Backup::FilePath(ref.path);
            const QString name = CE01_Backup::TargetName(ref.path);
            // Tables of the system folder are listed with the folder's files.
            if (!IsFile(oldPath) || name.isEmpty() || CE01_Backup::IsSystemTable(ref, m_strFolder))
                continue;
            // The kind picks the job folder, whose number is the index into m_aJobPath.
            const QString newPath =
                QDir::cleanPath(m_aJobPath[size_t(CE01_Backup::JobFolderOf(ref.kind))] + u'/' + name);
            if (!IsFile(newPath))
                continue;
            if (WriteEntry(file, QString::fromUtf16(category.label), oldPath, newPath) != 0)
                return fail();
        }
    }

    // The style sheet itself.
    const QString oldKSX = QDir::cleanPath(QString(m_strKSXFName).replace(u'\\', u'/'));
    // Only the file name is kept, the part after the last "/", because the style sheet lies
    // directly in the chosen folder.
    const QString newKSX = QDir::cleanPath(m_strFolder + u'/' + oldKSX.section(u'/', -1));
    const QString oldSize = GetFileSizeText(oldKSX);
    const QString newSize = GetFileSizeText(newKSX);
    // Both copies must be readable, since the entry shows both sizes. The box names the old file
    // if both fail.
    if (oldSize.isEmpty() || newSize.isEmpty()) {
        ShowReadError(oldSize.isEmpty() ? oldKSX : newKSX);
        return fail();
    }
    // This entry has its own layout with two sizes, so it bypasses WriteEntry and has to count
    // itself before the total is written.
    ++m_nCount;
    file.WriteLine(QStringLiteral("%1)分類=⑪KSX,更新日時=%2,旧ファイルサイズ=%3バイト,新ファイルサイズ=%4バイト")
                       .arg(QString::number(m_nCount), GetFileDateText(newKSX), oldSize, newSize));
    file.WriteLine(QStringLiteral("旧：") + oldKSX);
    file.WriteLine(QStringLiteral("新：") + newKSX);

    file.WriteLine(QStringLiteral("★★★ 以上 %1ファイルを収集 ★★★").arg(m_nCount));
    if (file.Commit() != 0) {
        E65_ShowFileError(logPath, file.ErrorString());
        return fail();
    }
    return 0;
}
