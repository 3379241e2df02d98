/*
 * Turns errno values into Japanese sentences and works out which value applies. Text is where the
 * others end: Of feeds it from Error, StartFailure from ExecError. Error depends on errno being
 * untouched since the failure, while ReachError and ExecError ask the system afresh and so
 * describe the path as it is now.
 */
#include "platform/FileReason.h"

#include <QFile>
#include <QFileDevice>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct SReason {
    int error;
    const char16_t* text;
};

// The failures a user meets at files, folders and programs.
constexpr SReason kReasons[] = {
    {ENOENT, u"ファイルまたはフォルダが見つかりません。"},
    {EACCES, u"アクセスが拒否されました（アクセス権がありません）。"},
    {EPERM, u"この操作は許可されていません。"},
    {EISDIR, u"ファイルではなく、フォルダです。"},
    {ENOTDIR, u"パスの途中に、フォルダではないファイルがあります。"},
    {EROFS, u"読み取り専用のファイルシステムです。"},
    {ENOSPC, u"ディスクの空き領域が足りません。"},
    {EDQUOT, u"ディスクの使用量の上限（クォータ）を超えています。"},
    {EEXIST, u"同じ名前のファイルまたはフォルダがすでにあります。"},
    {EBUSY, u"ファイルまたはデバイスが使用中です。"},
    {ETXTBSY, u"実行中のプログラムのファイルです。"},
    {EIO, u"入出力エラーが発生しました。"},
    {ENAMETOOLONG, u"ファイル名またはパスが長すぎます。"},
    {ELOOP, u"シンボリックリンクをたどる回数が多すぎます（リンクが循環しています）。"},
    {EMFILE, u"開いているファイルが多すぎます。"},
    {ENFILE, u"システム全体で開いているファイルが多すぎます。"},
    {EFBIG, u"ファイルが大きすぎます。"},
    {ENOEXEC, u"実行できる形式のファイルではありません。"},
    {ENOMEM, u"メモリが足りません。"},
    {ENXIO, u"読み書きできない種類のファイルです（デバイスや接続先がありません）。"},
    {EAGAIN, u"一時的に使用できません。しばらくしてから、やり直してください。"},
    {EINTR, u"処理が中断されました。"},
    {ENOTEMPTY, u"フォルダが空ではありません。"},
    {ESTALE, u"ネットワーク上のファイルの参照が無効になりました。"},
};
} // namespace

QString CFileReason::Text(int error)
{
    // Mapped before the search, so that a failure is not shown with the system's text for success.
    if (error == 0)
        error = EIO;
    for (const SReason& r : kReasons)
        if (r.error == error)
            return QString::fromUtf16(r.text);
    // The number is filled in first and the system's words last, so a percent sign in those words
    // is not taken for a place to fill.
    return QStringLiteral("システムエラーが発生しました（エラー番号 %1：%2）。")
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

int CFileReason::Error(const QFileDevice& file)
{
    const int saved = errno; // first, before anything here can change it
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return ENOENT;
    struct stat st {};
    // stat follows links, so a link to a folder gives EISDIR too. It may also overwrite errno,
    // hence the saved copy below.
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    return saved != 0 ? saved : EIO;
}

QString CFileReason::Of(const QFileDevice& file) { return Text(Error(file)); }

int CFileReason::ReachError(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // An empty path counts as nothing there, hence 0, whereas ExecError answers ENOENT for it.
    if (name.isEmpty())
        return 0;
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    return S_ISDIR(st.st_mode) ? EISDIR : 0;
}

int CFileReason::ExecError(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return ENOENT;
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno;
    // Must come before the access check: a folder with mode 0755 passes X_OK, since there the bit
    // means searching.
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (::access(name.constData(), X_OK) != 0)
        return errno;
    return 0;
}

QString CFileReason::StartFailure(const QString& program, const QString& processError)
{
    // A file with execute permission but contents the system cannot run yields 0 here, so
    // processError is shown instead.
    if (const int error = ExecError(program); error != 0)
        return Text(error);
    return QStringLiteral("プログラムを起動できませんでした（%1）。").arg(processError);
}
