#pragma once
// The text an automatic run leaves in its status file, and how a file that holds such a text is told
// from any other file. A status is UTF-16LE after FF FE: one or more messages, each as the program
// shows it (a text of the string table with its XXXX, YYYY and ZZZZ filled with any text, or a file
// error: a path, a line break and the system's reason), each followed by a line break, a blank line
// between two of them. Nothing at all is the status of a success.
// Until a run has compared its status file with its style sheet's files, it writes only over what
// may be a status: nothing, or texts of that form (a text the program has never written, a status of
// more than kMaxBytes, is none). So a "/s:" that names a database, a table or a style sheet by
// mistake keeps its bytes, whatever their encoding.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <ctime>
#include <sys/types.h>

class CStatusText {
public:
    static constexpr qint64 kMaxBytes = 256 * 1024;

    // FF FE and the text in UTF-16LE; nothing for an empty text.
    static QByteArray Bytes(const QString& text);
    // Nothing at all, FF FE alone, or one or more of the program's messages in the form above.
    static bool MayBeAStatus(QByteArrayView bytes);

    // A file as it was when examined: its identity and whether it may be a status. A missing file may
    // be one (the run makes it); a file that is no regular file (a fifo, a device: never opened in a
    // way that could wait) or that cannot be read is none.
    struct SFile {
        bool exists = false;
        bool mayBeAStatus = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec modified{};
    };
    static SFile Examine(const QString& path);
};
