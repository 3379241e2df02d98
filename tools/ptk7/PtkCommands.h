#pragma once
// The control commands of the stand-in, each on documents in files: import tagged text into a
// section, export a section as tagged text, turn a document into a template, make a new document.
// Each returns 0 on success, kCannotWrite when an output file could not be written (its last
// error line is then "cannot write <file>: <the system's reason>"), kCannotRead when an input
// file could not be opened or read ("cannot read <file>: <the system's reason>") and 1 on any
// other failure, after logging why.
#include "tools/ptk7/PtkLog.h"

class CPtkDocument;

#include <QString>
#include <QStringList>

class CPtkCommands {
public:
    static constexpr int kCannotWrite = 2;
    static constexpr int kCannotRead = 3;

    explicit CPtkCommands(const CPtkLog& log) : m_log(log) {}

    // Tagged text `textPath` into section `section` of `templatePath`, saved as `outputPath`;
    // replaces the section's text when `overwrite`, appends to it otherwise.
    int Import(const QString& textPath, const QString& templatePath, const QString& section,
               const QString& outputPath, bool overwrite);
    // Section `section` of `docPath` to `textPath` as UTF-16LE; `resultPath` receives "100" on success.
    int Export(const QString& docPath, const QString& section, const QString& textPath, const QString& resultPath);
    int Template(const QString& docPath, const QString& outputPath);
    int New(const QString& outputPath, const QStringList& sections);

private:
    int Fail(const QString& text) const;
    int FailWrite(const QString& path, const QString& why) const;
    int FailRead(const QString& path, const QString& why) const;
    // The failed Load of `path` into `doc`: kCannotRead where the system said why.
    int FailLoad(const QString& path, const CPtkDocument& doc) const;
    const CPtkLog& m_log;
};
