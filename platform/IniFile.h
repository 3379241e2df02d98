#pragma once
// A profile (ini) file kept line by line, so that writing a key leaves every other line,
// comment and blank as it was. Section and key names match without regard to case.
// The file is UTF-16LE with its byte-order mark or UTF-8, and is saved in the form it was read.
// Lines may end in LF, CR LF, CR alone or CR CR LF: no name or value keeps a CR, lines that are
// not written keep their text, and a save ends every line as most lines of the file end.
#include "platform/TextEncoding.h"

#include <QList>
#include <QString>
#include <QStringList>

class CIniFile {
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16LE };

    // Why a file could not be loaded: the system's reason when it cannot be read; else the
    // decoder's fault (with its line) for bytes that are no text in the file's encoding; else
    // the line of a NUL character (UTF-16 without a mark reads as UTF-8 full of them).
    struct LoadFault {
        QString readError;
        CTextEncoding::Result decode;
        int decodedAs = CTextEncoding::kUtf8;
        qsizetype nulLine = 0;
        bool missing = false; // Load gave 0 because nothing is at the path
    };

    // Reads the file; a missing file gives an empty profile. Returns 0, or 1 when it exists (or the
    // system does not let us reach it: CFileReason::ReachError) but cannot be read, is no regular
    // file (a named pipe, a link to a device: refused without waiting on it) or is no valid text,
    // with the cause in `fault` when that is given; the profile is then empty.
    int Load(const QString& path, LoadFault* fault = nullptr);
    void LoadText(const QString& text);

    // A key of a section as GetString reads it, and the line it stands on (1 for the first).
    struct Entry {
        QString key;
        QString value;
        int line = 0;
    };

    bool HasKey(const QString& section, const QString& key) const;
    // The value with surrounding blanks (and CRs) removed; empty for a missing section or key.
    QString GetString(const QString& section, const QString& key) const;
    // Replaces the value where it stands, or adds the key at the end of its section,
    // or adds the section at the end of the file.
    void SetString(const QString& section, const QString& key, const QString& value);
    // Every key of the section, in one pass: a key written twice comes once, with the value and
    // line GetString takes (its first), so a caller that reads many keys scans the file once.
    QList<Entry> SectionEntries(const QString& section) const;

    // Writes the whole file at once (a temporary file renamed over the old one). Returns 0, or 1
    // with the system's reason in *error when that is given.
    int Save(const QString& path, QString* error = nullptr) const;
    QString Text() const;

    Encoding FileEncoding() const { return m_encoding; }
    void SetFileEncoding(Encoding e) { m_encoding = e; }

private:
    int FindSection(const QString& section) const;             // line index of "[section]" or -1
    int SectionEnd(int sectionLine) const;                     // first line after the section's last key
    int FindKey(int sectionLine, const QString& key) const;    // line index or -1
    static bool ParseKeyLine(const QString& line, QString* key, QString* value);

    QStringList m_lines;
    QString m_eol = QStringLiteral("\r\n");
    Encoding m_encoding = Encoding::Utf8;
};
