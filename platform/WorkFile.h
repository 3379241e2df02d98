#pragma once
// A work file the program makes for itself beside the user's files (the proof that a work folder
// takes a file, the text of a sheet to read back), under a name that anyone may predict:
//   - It is made new at its name (O_CREAT | O_EXCL): never opened through a link there, never over
//     a file there. Where the name is taken, the next free one is used ("<name>_2", before its
//     extension), so that nothing planted at a name stops a run.
//   - Mode 0600: only this account reads it.
//   - A terminating signal removes it from the moment it exists (COwnFiles); Remove and the
//     destructor remove it while its name is still this file, and never another file put there.
#include <QByteArrayView>
#include <QString>

class CWorkFile {
public:
    CWorkFile() = default;
    ~CWorkFile();
    CWorkFile(const CWorkFile&) = delete;
    CWorkFile& operator=(const CWorkFile&) = delete;

    // Makes the file at `path`, or at the next free name: 0, or the system's error number, with
    // nothing made. An earlier file of this object is removed first.
    int Create(const QString& path);
    bool IsMade() const { return m_fd >= 0; }
    QString Path() const { return m_path; } // the name it was made under
    int Descriptor() const { return m_fd; } // open for reading and writing
    // Appends `bytes`: 0, or the system's error number.
    int Write(QByteArrayView bytes);
    void Remove();

    // The name tried after `path` in turn `n` (2, 3, ...).
    static QString AlternativeName(const QString& path, int n);

private:
    int m_fd = -1;
    int m_ticket = -1;
    QString m_path;
};
