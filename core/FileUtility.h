#pragma once
// File helpers shared by the whole program. They hold no state and show no message, except
// CheckFileEncoding, which reports a mismatch or an unreadable file itself.
#include <QString>

#include <functional>

// True when a file or folder of that name exists; a wildcard pattern counts when it matches. A
// path the system will not look along (a folder on the way that may not be searched, a link loop)
// counts too: it is not known to be missing, and whoever opens it names the system's reason
// (CFileReason::ReachError).
bool FileExists(const QString& path);
// 1 after message 247 with the system's reason when `path` cannot be used as a file although it
// may be there: a folder in its place, a folder on the way that may not be searched, a link loop
// (CFileReason::ReachError). Else 0: the path is a file, or nothing is there, which the caller
// reports as missing in its own words.
int CheckFileReachable(const QString& path);
// 1 when the file cannot be opened for reading (missing, a folder, no access), else 0. The
// system's reason (CFileReason) goes to *why when that is given.
int CheckFileReadable(const QString& path, QString* why = nullptr);
// The length in bytes; 0 when the file cannot be opened.
qint64 GetFileLength(const QString& path);
// 0 when the file can be in `expected` as detection sees it (always for 0, "detect"; pure ASCII
// for Shift-JIS and both UTF-8 forms); otherwise shows message 298 naming the detected encoding
// and returns 1. A file that cannot be read gives 1 after message 247 with the system's reason.
// The messages name `shownPath` where it is given (the user's file of a work copy).
int CheckFileEncoding(short expected, const QString& path, const QString& shownPath = {});
// Opens the file with the desktop's opener (xdg-open) and returns at once; the path is one
// argument, never seen by a shell. 1 and a log line when there is no opener or it cannot be
// started. The opener ends with a code other than 0 when it found no program that shows the file
// (or no desktop); then the log gets a line and `failed` runs, from the event loop.
int OpenWithDesktop(const QString& path, std::function<void()> failed);
// Opens the file with its associated program (xdg-open, when the desktop's xdg-mime names a
// program for the file's type), else with the conversion editor of the settings. 0 when a program
// was started, else 1 and a log line that says so (also without a display); an opener that ends
// without showing the file is reported as OpenWithDesktop does.
int OpenWithAssociatedProgram(const QString& path, std::function<void()> failed = {});
// The start folder of file dialogs: the folder of the style sheet, else of the first input
// file, else the program's folder (the system folder without its last part).
QString GetDefaultDialogFolder(const QString& documentPath, const QString& firstInputFile);
// A work file name of this process: the configured name with the process id and a running
// number before its extension, in the configured folder, so that no two readers share one.
QString MakeProcessWorkFilePath(const QString& configuredPath);
