#pragma once
// What the find-and-replace engine reads and writes of the style-statement view, without
// widgets. The view implements it; tests implement it on a plain string.
//
// Two forms of a statement: the stored form (column references as field tags made from the
// style sheet's tag template, CR line breaks) and the editor form, in which a reference shows
// as "(", its name and ")". Positions and selections are editor positions.
#include "model/M0602_UndoStyleBun.h"

#include <QString>

class CStyleBunViewAccess {
public:
    virtual ~CStyleBunViewAccess() = default;

    // Applies or discards a pending edit, asking when `ask`; nonzero keeps the user on the view
    // (with `stayOnNo`, also the answer No).
    virtual int ApplyIfModified(bool ask, bool stayOnNo) = 0;
    virtual void SetEditSel(int start, int end) = 0;
    virtual void GetEditSel(int& start, int& end) const = 0;
    // The editor text as shown, one character per position (line breaks as CR).
    virtual QString GetEditText() const = 0;
    // Replaces the selection by stored-form text, then selects the inserted text.
    virtual void ReplaceSelText(const QString& storedText) = 0;
    // The stored form of the whole text, or of the selection only.
    virtual QString GetStyleBunText(bool selectionOnly) const = 0;
    // Makes `storedText` the view's statement text and editor content, selects (start, end) and
    // empties the editor's undo buffer.
    virtual void SetStyleBunText(const QString& storedText, int start, int end) = 0;
    virtual void EmptyUndoBuffer() = 0;
    // The view's state for a definition's undo record (stored text, node, flags, name, selection).
    virtual CM0602_UndoStyleBun::ViewState GetUndoState() const = 0;
};
