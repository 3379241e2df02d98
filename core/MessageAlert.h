#pragma once
// A message from the string table (or given texts) with "XXXX", "YYYY" and "ZZZZ" filled in.
// Interactive: a box through the installed services. Automatic mode: no box, the automatic answer,
// and the text written to the status file ("/s:").
#include "platform/TextEncoding.h"

#include <QString>

class CMessageAlert {
public:
    CMessageAlert(void* owner, int textId, int captionId, unsigned type, const QString& xxxx = QString(),
                  const QString& yyyy = QString(), const QString& zzzz = QString());
    CMessageAlert(void* owner, const QString& text, const QString& caption, unsigned type,
                  const QString& xxxx = QString(), const QString& yyyy = QString(), const QString& zzzz = QString());
    virtual ~CMessageAlert() = default;

    int m_nResult = 0;          // IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7
    QString m_strText;          // placeholders filled in
    QString m_strCaption;

    void Show();
    void WriteStatusFile();

    // The class library's file-error box: the path and the system's reason, caption "ZWT". Like
    // every box it ends in the status file in automatic mode.
    static void ShowFileError(const QString& path, const QString& reason);
    // Message 276 for a file that cannot be written, with the system's reason under its path.
    static void ShowCannotWrite(const QString& path, const QString& reason);
    // Message 247 for a file that cannot be opened or read, with the system's reason under its path.
    static void ShowCannotRead(const QString& path, const QString& reason);
    // Message 4302 for bytes that are no text in `encoding` (a CTextEncoding code), with where the
    // decoder found the fault.
    static void ShowBadText(const QString& path, int encoding, const CTextEncoding::Result& fault);
    // Message 4303 for a NUL character, which would cut a text there, on the given line.
    static void ShowNulCharacter(const QString& path, qint64 line);
    // Message 229: no program of the desktop shows the file. Without an owner the box needs
    // nothing that may have closed meanwhile (an opener that ends later).
    static void ShowNoProgramForFile(void* owner = nullptr);

    // Messages, and error messages, shown so far. Read before an operation, they tell afterwards
    // whether the operation has said why it failed.
    static int ShownCount();
    static int ErrorCount();
    // A generic message after a failure (such as "see the log"): shown and logged as any other,
    // but when an error has been shown since `errorsBefore`, the status file keeps that first
    // cause instead of this text.
    static void ShowFollowUp(int errorsBefore, int textId, int captionId, const QString& xxxx = QString(),
                             const QString& yyyy = QString(), const QString& zzzz = QString());

    // While a style sheet's input files are read: the first refusal is the cause, and what follows
    // it is added after it, never in its place. Automatic mode: each message goes to standard error
    // and the log as it comes, and once a refusal (an error) is in the status file, every later
    // message of the reading is added to it, a blank line between. The window: the refusals' boxes
    // wait for the end of the reading and come as one box, the first cause first; a file the user
    // refused by a question's answer counts as its refusal (NoteRefusal, shown already), and opens
    // that box only when another refusal follows it. One reading at a time: only its thread takes part.
    class FirstCause {
    public:
        FirstCause();
        ~FirstCause(); // the window's one box
        FirstCause(const FirstCause&) = delete;
        FirstCause& operator=(const FirstCause&) = delete;
        // A file the user refused by an answer, as the message that would name the refusal.
        static void NoteRefusal(int textId, int captionId, const QString& xxxx = QString(), const QString& yyyy = QString());
    };

private:
    // Within a FirstCause: true when the box waits for the end of the reading.
    bool WaitsForTheEnd() const;
    struct FollowUp {};
    CMessageAlert(FollowUp, bool keepStatus, int textId, int captionId, const QString& xxxx, const QString& yyyy,
                  const QString& zzzz);

    unsigned m_nType;
    QString m_strX, m_strY, m_strZ;
    bool m_bKeepStatus = false;
};
