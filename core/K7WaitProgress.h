#pragma once
// The progress window that a wait for PT-K7 (for the turn, for an answer) shows its text in: the
// one shown, whose text comes back afterwards, or, interactively where none is shown, one of its
// own for the wait (titled "PT-K7", its main text `what`), closed again when the wait ends. Its
// キャンセル ends the wait.
#include <QString>

class CZWTApp;

class CK7WaitProgress {
public:
    explicit CK7WaitProgress(const QString& what);
    ~CK7WaitProgress();
    CK7WaitProgress(const CK7WaitProgress&) = delete;
    CK7WaitProgress& operator=(const CK7WaitProgress&) = delete;

    void Say(const QString& text);
    // Pumps the window; true once the user cancelled.
    bool Cancelled();

private:
    CZWTApp* m_app;
    bool m_bOwn = false, m_bRestore = false;
    QString m_text;
    int m_lower = 0, m_upper = 0;
};
