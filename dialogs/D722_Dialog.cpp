/*
 * Gathers the options of a style sheet into four pages and writes them back when OK is pressed.
 * The constructor gives each page its values, the pages work on their copies, and accept reads
 * them all again. If the system defaults are wanted too, they are written to the settings file
 * first, and the style sheet is touched only after that has succeeded. The document and the
 * settings are held by reference and must outlive the dialog.
 */
#include "dialogs/D722_Dialog.h"

#include "core/ZWTINI.h"
#include "dialogs/D7221_Page.h"
#include "dialogs/D7222_Page.h"
#include "dialogs/D7223_Page.h"
#include "dialogs/D7224_Page.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"

#include "ui_D722_Dialog.h"

namespace {
CD7223_Page::Rows IntermediateRows(const CKSX& doc)
{
    CD7223_Page::Rows rows;
    // Both sizes bound the loop: a document with fewer than three entries leaves the remaining
    // rows at their defaults, off and without a path, and further entries are not shown.
    for (size_t i = 0; i < rows.size() && i < doc.m_pExecution->m_aIntermediate.size(); ++i)
        rows[i] = {doc.m_pExecution->m_aIntermediate[i]->m_nOutput, doc.m_pExecution->m_aIntermediate[i]->m_strFName};
    return rows;
}

// The system defaults the dialog sets, each setter naming the keys it set for WriteINI. Paths
// are kept absolute in the settings, as they are read.
QList<CZWTINI::Key> SetLayoutSoft(CZWTINI& ini, const QString& name, const QString& documentFName)
{
    // Changes only the settings object passed in; the file is written later, from the returned
    // keys.
    ini.SetText(CZWTINI::kLayoutSoftName, name);
    ini.SetText(CZWTINI::kLayoutSoftFName, ini.MakeAbsolutePath(documentFName));
    return {CZWTINI::kLayoutSoftName, CZWTINI::kLayoutSoftFName};
}

QList<CZWTINI::Key> SetNameRule(CZWTINI& ini, const QString& newNameSuffix, const QString& copySuffix)
{
    ini.SetText(CZWTINI::kNewNameSuffix, newNameSuffix);
    ini.SetText(CZWTINI::kCopySuffix, copySuffix);
    return {CZWTINI::kNewNameSuffix, CZWTINI::kCopySuffix};
}

QList<CZWTINI::Key> SetIntermediateFile(CZWTINI& ini, const CD7223_Page::Rows& rows)
{
    // The two key tables run parallel to the rows: index 0 is record selection, 1 the sort file
    // and 2 string conversion. Their order must stay that of the page's rows.
    const CZWTINI::Key outputs[] = {CZWTINI::kIntermediateRecordSelectionOutput, CZWTINI::kIntermediateSortFileOutput,
                                    CZWTINI::kIntermediateStringConversionOutput};
    const CZWTINI::Key fnames[] = {CZWTINI::kIntermediateRecordSelectionFName, CZWTINI::kIntermediateSortFileFName,
                                   CZWTINI::kIntermediateStringConversionFName};
    QList<CZWTINI::Key> keys;
    for (size_t i = 0; i < rows.size(); ++i) {
        ini.SetNumber(outputs[i], rows[i].output);
        ini.SetText(fnames[i], ini.MakeAbsolutePath(rows[i].fname));
        // Two keys for each row, six in all. A value set without its key here would not be named
        // to WriteINI.
        keys << outputs[i] << fnames[i];
    }
    return keys;
}

QList<CZWTINI::Key> SetOtherOption(CZWTINI& ini, const CD7224_Page::Values& values)
{
    ini.SetNumber(CZWTINI::kInFieldNull, values.inFieldNull);
    ini.SetNumber(CZWTINI::kAveValue, values.ave);
    ini.SetText(CZWTINI::kExcelReturn, values.excelReturn);
    return {CZWTINI::kInFieldNull, CZWTINI::kAveValue, CZWTINI::kExcelReturn};
}

// Collects from two parts of the document, the file process and the initial settings, what the
// last page edits together.
CD7224_Page::Values OtherValues(const CKSX& doc)
{
    CD7224_Page::Values v;
    v.excelReturn = doc.m_pFileProcess->m_pExcel->GetReturn();
    v.ave = doc.m_pFileProcess->m_pAve->GetValue();
    v.inFieldNull = doc.m_pFileProcess->m_pInField->GetNull();
    v.fieldPalette = doc.m_pInitial->m_ShowDialog.GetFieldPalette();
    v.confirmation = doc.m_pInitial->m_ShowDialog.GetConfirmation();
    return v;
}
} // namespace

CD722_Dialog::CD722_Dialog(QWidget* parent, int startPage, CKSX& doc, CZWTINI& ini, bool excelEditable)
    : QDialog(parent), m_ui(std::make_unique<Ui::D722_Dialog>()), m_doc(doc), m_ini(ini)
{
    m_ui->setupUi(this);
    // The pages are children of Qt widgets and are deleted with them, so the plain pointers need
    // no delete.
    m_pPage0 = new CD7221_Page(doc.m_pInitial->m_LayoutSoft, ini, this);
    m_pPage1 = new CD7222_Page(doc.m_pTextProcess->m_pNewName->GetSuffix(), doc.m_pStyleDefinitions->m_pCopy->m_strSuffix,
                               this);
    m_pPage2 = new CD7223_Page(IntermediateRows(doc), this);
    m_pPage3 = new CD7224_Page(OtherValues(doc), excelEditable, this);
    // The order of the tabs is the meaning of startPage, and accept relies on the page pointers,
    // not on this order.
    m_ui->c1029->addTab(m_pPage0, QStringLiteral("外部ソフト"));
    m_ui->c1029->addTab(m_pPage1, QStringLiteral("名称ルール"));
    m_ui->c1029->addTab(m_pPage2, QStringLiteral("中間ファイル"));
    m_ui->c1029->addTab(m_pPage3, QStringLiteral("その他"));
    // A start page outside the range is moved to the nearest one: -1 opens page 0 and 7 opens page
    // 3.
    m_ui->c1029->setCurrentIndex(qBound(0, startPage, 3));
    // The intermediate-file page is not connected, because the state of OK does not depend on its
    // values.
    connect(m_pPage0, &CD7221_Page::Changed, this, &CD722_Dialog::UpdateOkState);
    connect(m_pPage1, &CD7222_Page::Changed, this, &CD722_Dialog::UpdateOkState);
    connect(m_pPage3, &CD7224_Page::Changed, this, &CD722_Dialog::UpdateOkState);
    connect(m_ui->c1, &QPushButton::clicked, this, &CD722_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD722_Dialog::reject);
    // The pages were filled before the connections were made, so the first state of OK has to be
    // set here.
    UpdateOkState();
}

CD722_Dialog::~CD722_Dialog() = default;

// Any result other than Accepted counts as Cancel.
int CD722_Dialog::DoModal() { return CDialogRunner::Exec(*this) == QDialog::Accepted ? 1 : 2; }

void CD722_Dialog::UpdateOkState()
{
    // No layout application is needed: without a choice OK leaves it as it is (the page says so).
    m_ui->c1->setEnabled(!m_pPage1->NewNameSuffix().isEmpty() && !m_pPage1->CopySuffix().isEmpty()
                         && !m_pPage3->GetValues().excelReturn.isEmpty());
}

int CD722_Dialog::WriteSystemDefaults()
{
    // All changes go into a copy first, so a failed write leaves the settings in memory as they
    // were.
    CZWTINI next(m_ini);
    QList<CZWTINI::Key> keys;
    // Without a chosen application its two keys stay out of the list, and the values in the
    // settings are kept.
    if (!m_pPage0->Record().m_strName.isEmpty())
        keys << SetLayoutSoft(next, m_pPage0->Record().m_strName, m_pPage0->Record().m_strFName);
    keys << SetNameRule(next, m_pPage1->NewNameSuffix(), m_pPage1->CopySuffix());
    keys << SetIntermediateFile(next, m_pPage2->Values());
    keys << SetOtherOption(next, m_pPage3->GetValues());
    // The palette and confirmation choices stay the style sheet's own.
    if (next.WriteINI(keys) != 0)
        return 1; // WriteINI named the file and the reason
    // Assigned into the existing object, so the references that this dialog and the
    // external-software page hold see the new values.
    m_ini = next;
    return 0;
}

// Takes the pages' values in two stages: the settings file, which can fail and stop everything,
// then the style sheet. Putting the document first would leave it changed after a failed write,
// even if the user then cancelled.
void CD722_Dialog::accept()
{
    if (!m_ui->c1->isEnabled())
        return; // Enter does nothing while a value is missing
    // zwt.ini first: when it cannot be written the dialog stays open with its values, and neither
    // the style sheet nor the settings in memory have changed.
    if (m_ui->c1263->isChecked() && WriteSystemDefaults() != 0)
        return;
    // An empty name means that nothing was chosen, and taking over that record would erase the
    // style sheet's application.
    if (!m_pPage0->Record().m_strName.isEmpty())
        m_doc.m_pInitial->m_LayoutSoft.SetFromDialog(m_pPage0->Record());
    m_doc.m_pTextProcess->m_pNewName->SetFromDialog(m_pPage1->NewNameSuffix());
    m_doc.m_pStyleDefinitions->m_pCopy->SetFromDialog(m_pPage1->CopySuffix());
    const CD7223_Page::Rows& rows = m_pPage2->Values();
    // The same double bound as when the rows were read, so row i goes back to the entry it came
    // from.
    for (size_t i = 0; i < rows.size() && i < m_doc.m_pExecution->m_aIntermediate.size(); ++i) {
        // The document is marked as modified here only when an entry's SetFromDialog returns true;
        // the flag is never reset, so one such row is enough.
        if (m_doc.m_pExecution->m_aIntermediate[i]->SetFromDialog(rows[i].output, rows[i].fname))
            m_doc.m_bOptionsModified = true;
    }
    const CD7224_Page::Values& other = m_pPage3->GetValues();
    m_doc.m_pFileProcess->m_pInField->SetFromDialog(other.inFieldNull);
    m_doc.m_pFileProcess->m_pAve->SetFromDialog(other.ave);
    m_doc.m_pFileProcess->m_pExcel->SetFromDialog(other.excelReturn);
    m_doc.m_pInitial->m_ShowDialog.SetFromDialog(other.fieldPalette, other.confirmation);
    done(QDialog::Accepted);
}
