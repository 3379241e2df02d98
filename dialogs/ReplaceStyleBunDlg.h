#pragma once
// The modeless find-and-replace dialog of the style statements, owned by the main window:
// five pairs of a find and a replace box (statement editors, so column references show as in
// the statement view), the search range, find up and down, replace, replace all and close.
// Closing only hides it; its pairs, check boxes and range stay for the next showing.
//
// The dialog never searches itself: the frame builds the find-and-replace engine from Settings()
// and the dialog runs it, only while the statement view is shown. Replace is enabled only after
// a find that selected a match; typing in a box or moving the editor's selection disables it.
//
// The current box is the find or replace box that last had the focus: the palette inserts there.
// Focus going to another window keeps it; focus going to the dialog's own check boxes, radios
// or buttons drops it. The busy flag (a command runs) and the undo flag (the statement view
// switches its saved states) tell the statement view to keep those states.
#include "prepare/FindReplaceSettings.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class ReplaceStyleBunDlg;
}
class CMainFrame;
class CStyleEditCtrl;
class QAction;
class QMenu;

class CReplaceStyleBunDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPairs = 5;

    // Makes the window (hidden); Create shows it.
    explicit CReplaceStyleBunDlg(CMainFrame* frame);
    ~CReplaceStyleBunDlg() override;

    // Shows the dialog beside its owner; true when it is shown.
    bool Create();
    // The pairs in use, the range and the direction of the last find, for the engine.
    CFindReplaceSettings Settings() const;
    // Inserts the name as a reference into the current box; nothing without one.
    void InsertFieldName(const QString& name);
    void DisableReplace();
    // Takes the field-tag template of the frame's document, for a document opened since.
    void ApplyTagTemplate();

    bool IsBusy() const { return m_bBusy; }
    bool IsUndo() const { return m_bUndo; }
    void SetUndoFlag(bool on) { m_bUndo = on; }
    CStyleEditCtrl* CurrentBox() const;
    // Find (1373, 1374) or replace box (1359...) of pair i (0-based).
    CStyleEditCtrl* FindBox(int i) const;
    CStyleEditCtrl* ReplaceBox(int i) const;
    // The editing commands of menu 204 on the current box (undo, cut, copy, paste, delete,
    // select all), by command id; and the menu itself.
    QAction* EditAction(int id) const;
    QMenu* EditMenu() const { return m_pEditMenu; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void UpdateControls();
    void OnUseClicked(int pair, bool checked);
    void OnBoxChanged(int pair, bool find);
    void OnRange(short range);
    void OnFocusChanged(QWidget* now);
    void OnFind(bool down);
    void OnReplace();
    void OnReplaceAll();
    bool StatementViewShown() const;
    bool NotFound();
    void BuildEditMenu();
    void UpdateEditActions();
    void OnEditCommand(int id);

    std::unique_ptr<Ui::ReplaceStyleBunDlg> m_ui;
    QPointer<CMainFrame> m_pFrame;
    short m_nUse[kPairs] = {};
    QString m_strFindStored[kPairs];
    QString m_strReplaceStored[kPairs];
    QString m_strFindShown[kPairs];
    QString m_strReplaceShown[kPairs];
    short m_nRange = 1;
    QPointer<CStyleEditCtrl> m_pCurrentBox;
    bool m_bDown = true;
    bool m_bChanged = false;
    bool m_bBusy = false;
    bool m_bUndo = false;
    QMenu* m_pEditMenu = nullptr;
};
