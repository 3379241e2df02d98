#pragma once
// The style statement editor: tagged text in which every field tag shows as a column reference
// "(name)" that is one protected unit. Typing, composing and deleting never reach inside a
// reference; a reference is deleted whole; copy, cut and paste work on the stored form (field
// tags, CR LF on the clipboard), so pasted tags show as references.
//
// One document character per shown character; a line break is one character (stored as CR).
// The kind of each character is a property of its format: 1 a reference name, 2 a reference
// bracket, 0 anything else. A position lies inside a reference when the character before or
// after it is of kind 1. New text always takes the default format, never a reference's.
#include <QPlainTextEdit>

class CStyleEditCtrl : public QPlainTextEdit {
    Q_OBJECT
public:
    enum Kind { kText = 0, kName = 1, kBracket = 2 };

    explicit CStyleEditCtrl(QWidget* parent = nullptr);

    // The field-tag template (unescaped, as the style sheet's "initial" settings hold it) and the
    // ini's placeholder; the default is the shipped template.
    void SetTagTemplate(const QString& tagTemplate, const QString& placeholder);
    QString TagPrefix() const { return m_strPrefix; }
    QString TagSuffix() const { return m_strSuffix; }

    void SelectRange(int start, int end); // end -1: the end of the text
    int GetCharKindBefore(int pos) const;
    int GetCharKindAfter(int pos) const;
    // Stored form of the whole text or of the selection: references as field tags, CR line breaks.
    QString GetStyleBunText(bool selectionOnly) const;
    // The selection as shown, CR line breaks.
    QString GetSelDisplayText() const;
    // The whole text as shown, CR line breaks; positions equal editor positions.
    QString GetDisplayText() const;
    // Replaces the selection by a reference, unless the selection touches the inside of one.
    void InsertFieldName(const QString& name);
    // Replaces the selection by stored-form text, each field tag shown as a reference; one undo step.
    void InsertStyleBunText(const QString& storedText);
    // Replaces the whole content by stored-form text and empties the undo history.
    void SetStyleBunText(const QString& storedText);
    void CopySelText();
    void CopyText();
    void CutSelText();
    void CutText();
    void PasteText();

    // Whether a selection end (or the caret) lies inside a reference.
    bool SelectionTouchesReference() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    int KindAt(int pos) const;
    bool IsInside(int pos) const;
    void SetTypingFormat();
    void InsertReference(QTextCursor& cursor, const QString& name) const;
    void InsertStored(QTextCursor& cursor, const QString& storedText) const;
    bool DeleteReferenceBackward();
    bool DeleteReferenceForward();
    bool IsGuardedDeletion(const QKeyEvent* event) const;
    QString StoredForm(int start, int end) const;
    void PasteStored(const QString& text);

    QString m_strTemplate;
    QString m_strPlaceholder;
    QString m_strPrefix;
    QString m_strSuffix;
    QTextCharFormat m_textFormat;
    QTextCharFormat m_bracketFormat;
    QTextCharFormat m_nameFormat;
};
