#pragma once
// Starts the installation's file-display script (EXE_SHOW_FILES: EXE_FOLDER, SHOW_FILES_EXE)
// with an option template of the ini ("/i:%s /l:%s" and the like) and returns at once. The
// template is split at blanks into arguments and each "%s" is filled inside its own argument,
// so a path with blanks, quotes or Japanese stays one argument and an empty value leaves
// "/i:" as it is; nothing goes through a shell. When the script cannot be started, Show gives the
// caller's owner window message 229 (caption 228); Start only logs it, for the tests whose
// failure is their end line. The script ends with a code other than 0 when it found no program
// to show a file with, and writes each such file on its standard output, one line each: the trace
// log gets the line and message 1061 names those files (every file given that exists when the
// script names none of them), so the user learns where the result is. A script that ends with 0
// showed every file: no box.
#include <QString>
#include <QStringList>

class CZWTINI;

class CShowFilesLauncher {
public:
    // The arguments: the template's blank-separated parts, the i-th "%s" of the whole template
    // replaced by values[i] (a missing value by nothing).
    static QStringList BuildArguments(const QString& optionTemplate, const QStringList& values);
    static QString ScriptPath(const CZWTINI& ini);
    // The monthly log of the current month ([LOG] FNAME).
    static QString MonthLogPath(const CZWTINI& ini);
    // 0 when the script was started; 1 after the error line.
    static int Start(const CZWTINI& ini, const QString& optionTemplate, const QStringList& values);
    // 0 when the script was started; 1 after the message.
    static int Show(const CZWTINI& ini, const QString& optionTemplate, const QStringList& values,
                    void* owner = nullptr);

private:
    // The values that name existing files, each once, in order.
    static QStringList ExistingFiles(const QStringList& values);
    // The files of `files` that the script's output names, in order; all of them when it names none.
    static QStringList FilesNotShown(const QStringList& files, const QByteArray& output);
    static void ReportNotShown(const QStringList& files, int exitCode);
};
