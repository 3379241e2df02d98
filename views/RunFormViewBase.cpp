/*
 * Carries choices made in a run view's controls into the caller's variables, and the working copy
 * into the model before a run. The browse functions and StoreFlag write the variables and set the
 * modified flag; ApplyIfModified and OnRun call Apply only when IsModified says so. Both browse
 * functions open their dialog through RunFileDialog, and BrowseTemplate then runs
 * ReadTemplateSections and FillSectionList so that path, section and list box change together.
 */
#include "views/RunFormViewBase.h"

#include "core/FileUtility.h"
#include "core/K7CommandProc.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "dialogs/ComboBoxExt.h"
#include "dialogs/EditFName.h"
#include "dialogs/FileDialogEx.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {
constexpr int kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836;
} // namespace

int CRunFormViewBase::ApplyIfModified(bool /*ask*/)
{
    if (IsModified())
        Apply();
    return 0;
}

void CRunFormViewBase::FillSectionList(CComboBoxExt& box, const QStringList& names, QString& section)
{
    // Clearing, filling and selecting would otherwise send signals as if the user had picked a
    // section. The blocker lasts until the function returns.
    const QSignalBlocker blocker(box);
    box.setEnabled(true);
    box.clear();
    box.addItems(names);
    box.AdjustDroppedWidth();
    if (names.isEmpty()) {
        box.setEnabled(false);
        section.clear();
    } else if (!section.isEmpty() && names.contains(section)) {
        box.setCurrentIndex(static_cast<int>(names.indexOf(section)));
    } else {
        // An empty section comes here too. With names A and B, a section of C becomes A at index
        // 0.
        box.setCurrentIndex(0);
        section = names.front();
    }
}

int CRunFormViewBase::ReadTemplateSections(const QString& templatePath, QStringList& names)
{
    names.clear();
    CK7CommandProc proc(templatePath);
    if (proc.GetSectionList() != 0) {
        CMessageAlert(DialogParent(), 255, 254, MessageType::kError);
        return 1;
    }
    // Tested apart from the error result, so that a cancel returns 1 without the message. The
    // names stay empty, as cleared at the start.
    if (proc.m_bCancel)
        return 1;
    names = proc.m_aSectionNames;
    return 0;
}

void CRunFormViewBase::LogCancel(const QString& run) const
{
    ZWT_LOG(1, QStringLiteral("%1::DoAction() %2は取り消されました").arg(ClassName(), run));
}

bool CRunFormViewBase::HasInputFiles() const
{
    const CKSX* doc = Document();
    // Each pointer is tested before it is followed, so a missing document, file process or input
    // database counts as having no input files.
    return doc != nullptr && doc->m_pFileProcess && doc->m_pFileProcess->m_pOrgDB
        && !doc->m_pFileProcess->m_pOrgDB->m_aOrder.empty();
}

bool CRunFormViewBase::RunFileDialog(CFileDialogEx& dlg, const QString& current)
{
    // With no path yet the dialog starts in the folder of the style sheet or its first input.
    if (current.isEmpty()) {
        const CKSX* doc = Document();
        QString firstInput;
        if (HasInputFiles())
            firstInput = doc->m_pFileProcess->m_pOrgDB->m_aOrder.front()->GetFName();
        // The document may be null here and then gives an empty path; firstInput needed no such
        // test because HasInputFiles includes it.
        dlg.SetInitialFolder(GetDefaultDialogFolder(doc != nullptr ? doc->GetPathName() : QString(), firstInput));
    }
    return dlg.DoModal() == 1;
}

bool CRunFormViewBase::Browse(QAbstractButton* button, short purpose, bool open, const QString& extension,
                              const QString& filter, QString& path, short* encoding)
{
    button->setEnabled(false);
    CFileDialogEx dlg(purpose, open, extension, path, filter, DialogParent());
    const bool ok = RunFileDialog(dlg, path);
    if (ok) {
        // The caller's path and encoding are written only after OK; a cancel leaves both as they
        // were.
        path = dlg.GetPathName();
        if (encoding != nullptr)
            *encoding = dlg.GetEncodingCode();
        SetModified(true);
    }
    button->setEnabled(true);
    UpdateControlStates();
    return ok;
}

void CRunFormViewBase::BrowseTemplate(QAbstractButton* button, short purpose, CEditFName& field, CComboBoxExt& box,
                                      QString& templatePath, QString& section, QStringList& sections,
                                      const QString& filter)
{
    button->setEnabled(false);
    CFileDialogEx dlg(purpose, true, QStringLiteral("ptk"), templatePath, filter, DialogParent());
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (RunFileDialog(dlg, templatePath)) {
        templatePath = dlg.GetPathName();
        field.SetPathName(templatePath);
        // A failed read has already emptied the sections, so FillSectionList below disables the
        // box. The view still counts as modified, because the earlier template is gone.
        if (ReadTemplateSections(templatePath, sections) != 0) {
            templatePath.clear();
            section.clear();
            field.SetPathName(QString());
        }
        FillSectionList(box, sections, section);
        SetModified(true);
    }
    button->setEnabled(true);
    UpdateControlStates();
}

void CRunFormViewBase::OnRun(QAbstractButton* button)
{
    button->setEnabled(false);
    if (IsModified())
        Apply();
    // The run can delete this view. The guard lives on the stack and turns null then, so the check
    // after DoAction touches no member of a deleted object.
    const QPointer<CRunFormViewBase> self(this);
    DoAction();
    if (!self)
        return;
    button->setEnabled(true);
    UpdateControlStates();
}

void CRunFormViewBase::StoreFlag(short& flag, bool checked, bool updateStates)
{
    flag = checked ? 1 : 0;
    SetModified(true);
    if (updateStates)
        UpdateControlStates();
}

bool CRunFormViewBase::IsEditCommand(int id) { return id == kCut || id == kCopy || id == kPaste || id == kDelete; }

void CRunFormViewBase::EditCommand(QLineEdit& edit, int id)
{
    if (!edit.hasFocus())
        return;
    switch (id) {
    case kCut: edit.cut(); break;
    case kCopy: edit.copy(); break;
    case kPaste: edit.paste(); break;
    case kDelete: {
        // The key press lets the line edit apply its own Delete handling. sendEvent returns only
        // after delivery, so the event can live on the stack.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(&edit, &key);
        break;
    }
    default: break;
    }
}
