#pragma once
// What the run views (test run, batch run) share: a working copy that the commit entry copies
// into the style sheet silently (no question, no check, always 0), the template's section list,
// the browse buttons and the run button's commit-then-run.
//
// A subclass loads its working copy in its constructor, fills its controls and calls Loaded();
// it overrides ApplyToModel (its SetFromView calls in order), UpdateControlStates and DoAction.
#include "views/FormViewBase.h"

#include <QString>
#include <QStringList>

class CComboBoxExt;
class CEditFName;
class CFileDialogEx;
class QAbstractButton;
class QLineEdit;

class CRunFormViewBase : public CFormViewBase {
    Q_OBJECT
public:
    using CFormViewBase::CFormViewBase;

    // The silent commit: copies a modified working copy into the model; always 0.
    int ApplyIfModified(bool ask) override;
    virtual void UpdateControlStates() = 0;
    // The run itself, after the run button committed.
    virtual void DoAction() = 0;

    // The section choice: the list box gets `names`; an empty list empties `section` and
    // disables the box; a `section` not in the list becomes the first entry.
    static void FillSectionList(CComboBoxExt& box, const QStringList& names, QString& section);
    // Asks the layout application for the template's sections: 0 with `names` filled; 1 after
    // message 255 or after a cancel in the layout application's dialog (no message).
    int ReadTemplateSections(const QString& templatePath, QStringList& names);

protected:
    // What a layout document's RefreshSections gives when the user cancelled at the layout
    // application's question: the run ends as a cancel does, with no error and no end line.
    static constexpr int kSectionsCancelled = 2;

    // The user cancelled the run (at a question or in its progress window): the log says so, and
    // no end line follows.
    void LogCancel(const QString& run) const;

    bool AsksBeforeApply() const override { return false; }
    void RefreshFromModel() override { UpdateControlStates(); }
    // True when the style sheet has at least one input file.
    bool HasInputFiles() const;
    // A file dialog opened from a browse button, which stays disabled while it is open. On OK
    // the path (and the encoding code the dialog returns) are stored; true on OK. Control states
    // are refreshed either way.
    bool Browse(QAbstractButton* button, short purpose, bool open, const QString& extension,
                const QString& filter, QString& path, short* encoding = nullptr);
    // The template browse: on OK the path and the sections are read; when reading fails the
    // template and section are emptied. Sets the modified flag on OK.
    void BrowseTemplate(QAbstractButton* button, short purpose, CEditFName& field, CComboBoxExt& box,
                        QString& templatePath, QString& section, QStringList& sections,
                        const QString& filter = QStringLiteral("テンプレート (*.ptk)|*.ptk||"));
    // The run button: disabled during the run, commits first. A run may end in a switch to
    // another view; the view is then not touched after it.
    void OnRun(QAbstractButton* button);
    // A check-box click into a 16-bit flag; sets the modified flag.
    void StoreFlag(short& flag, bool checked, bool updateStates);
    // Cut, copy, paste and delete (the character after the caret when nothing is selected) on
    // the view's record-number edit, while it has the focus.
    static bool IsEditCommand(int id);
    static void EditCommand(QLineEdit& edit, int id);

private:
    bool RunFileDialog(CFileDialogEx& dlg, const QString& current);
};
