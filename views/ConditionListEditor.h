#pragma once
// The condition list that the row-extraction view and the flow condition view edit alike: a
// five-column grid (No, column, object, target, method) over the view's working copies, add and
// insert after the first selected row (else at the end), change and double-click through the
// view's detail dialog, delete after a question, the known-column check, and copy and paste of
// the remembered rows through the clipboard.
//
// Grid row r (r >= 1) shows element r - 1 of the working list; the numbers are always 1..n.
// The view keeps apply, revert and its own checks: the editor emits Edited() after every change
// of the list and Updated() after every handler, where the view recomputes its buttons (and calls
// UpdateButtons() for the three list buttons). CConditionList holds the list of one item class.
#include "model/M0200_FieldItem.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class CGridCtrl;
class QPushButton;
class QWidget;

class CConditionListEditor : public QObject {
    Q_OBJECT
public:
    struct Controls {
        CGridCtrl* grid = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* changeButton = nullptr;
    };
    // Opens the view's detail dialog on `current` (null: a new condition); true with `result` on OK.
    using DialogFunction =
        std::function<bool(const CM0200_FieldItem::Texts* current, CM0200_FieldItem::Texts& result)>;

    // `deleteTextId` asks about one condition (XXXX: its texts without the typed-in value); two or
    // more selected rows are asked with message 191. Both under `captionId`; boxes open over `view`.
    CConditionListEditor(QWidget* view, const Controls& controls, int deleteTextId, int captionId,
                         DialogFunction dialog, std::function<QStringList()> knownColumns);
    ~CConditionListEditor() override;

    // The grid text of one condition: "row\tcolumn\tobject\ttarget\tmethod", where the target is
    // the typed-in value followed by its label for a string, a character set or a number, else
    // the label alone.
    static QString RowText(int row, const CM0200_FieldItem& field);

    // Rebuilds the grid from the working list; `restoreWidths` applies the view's saved widths
    // and returns false while none were saved.
    void BuildGrid(const std::function<bool(CGridCtrl&)>& restoreWidths);
    void UpdateButtons();
    // 0 when every condition names a known column; else 1 after message 390.
    int CheckColumns();
    // Copy and the menu's delete need a selected condition row.
    bool HasSelectedCondition() const;
    void Copy();
    void Paste();
    // The menu's delete: a click on the delete button, nothing while it is disabled.
    void ClickDelete();

    CGridCtrl* Grid() const { return m_controls.grid; }

signals:
    void Edited();
    void Updated();

protected:
    virtual int Count() const = 0;
    virtual const CM0200_FieldItem& At(int index) const = 0;
    virtual void InsertNew(int index, const CM0200_FieldItem::Texts& texts) = 0;
    virtual void ChangeAt(int index, const CM0200_FieldItem::Texts& texts) = 0;
    virtual void EraseAt(int index) = 0;
    // Puts the conditions of the rows on the clipboard.
    virtual void CopyRows(const QList<int>& rows) = 0;
    // Reads the clipboard; false when it holds no conditions of this list's kind. Otherwise calls
    // BeforePaste, then inserts each copy (an unknown name emptied) in order: at InsertIndex() in
    // the working list, then ShowInserted.
    virtual bool PasteCopies() = 0;

    // Deselects the remembered rows but the last, so the paste goes after that one.
    void BeforePaste();
    // Where a new condition goes: right after the first selected row's, else at the end.
    int InsertIndex() const;
    // Adds the grid row of the condition just inserted at `index` and selects only it.
    void ShowInserted(int index);
    QStringList KnownColumns() const { return m_knownColumns(); }
    void ForgetCopiedRows() { m_aCopiedRows.clear(); }

private:
    int FirstSelected() const;
    void Renumber();
    void OnAdd();
    void OnChange();
    void OnDelete();

    QWidget* m_pView;
    Controls m_controls;
    int m_nDeleteTextId;
    int m_nCaptionId;
    DialogFunction m_dialog;
    std::function<QStringList()> m_knownColumns;
    QList<int> m_aCopiedRows;
};
