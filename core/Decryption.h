#pragma once
// Reads a data file that may be encrypted and writes its plain bytes to a work file, so that callers
// always read the work file. An encrypted file is the marker (in the ANSI code page, CP932) followed
// by the plain bytes under RC4; the key is the first 16 bytes of the SHA-1 of the program's pass phrase.
// A file without the marker is copied as it is. DecryptFile shows no message; after a failure the
// caller shows the one ShowFailure chooses.
#include <QByteArray>
#include <QString>

class CDecryption {
public:
    // An empty output path reads (and decrypts) without writing anything.
    CDecryption(const QString& inputPath, const QString& outputPath, const QString& marker = QStringLiteral("!$"));
    virtual ~CDecryption() = default;

    // 0 success, 1 failure: the input cannot be read, the marker has no ANSI form, the output is the
    // input file itself, or the output cannot be written whole.
    int DecryptFile();

    const QByteArray& GetData() const { return m_data; } // the plain bytes after DecryptFile
    bool WasEncrypted() const { return m_bEncrypted; }
    // After a failed DecryptFile: the system's reason when the input could not be opened or
    // read, else empty.
    QString ReadError() const { return m_strReadError; }
    // After a failed DecryptFile: the system's reason when the work copy could not be written
    // (the caller shows the file-error message for OutputPath()), else empty.
    QString WriteError() const { return m_strWriteError; }
    QString OutputPath() const { return m_strOutputPath; }
    // The message for a failed DecryptFile: 247 naming `shownPath` (the input as the user named
    // it) with the system's reason when the input could not be read; the file-error box for a
    // work copy that could not be written; else 251.
    void ShowFailure(const QString& shownPath) const;

    // The work copy of fileName in this process's private folder inside folder (CWorkFolder), so
    // two running instances never share one and it never lies beside the user's file.
    static QString WorkCopyPath(const QString& folder, const QString& fileName);
    // The 16-byte RC4 key.
    static QByteArray Key();

private:
    int WriteOutput();

    QString m_strInputPath;
    QString m_strOutputPath;
    QString m_strMarker;
    QByteArray m_data;
    bool m_bEncrypted = false;
    QString m_strReadError;
    QString m_strWriteError;
};
