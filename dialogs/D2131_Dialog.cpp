/*
 * Collects the file, sheet, format, encoding and three numbers of a conversion table in m_values.
 * The constructor takes them from an existing reference or from defaults and tries the file at
 * once; OnBrowse replaces the file and whatever depends on it. The number fields are read only in
 * CheckInput, which accept runs before it lets the dialog close, so those values are current only
 * after OK.
 */
#include "dialogs/D2131_Dialog.h"

#include "ui_D2131_Dialog.h"

#include "core/ExcelCommandProc.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/ReadSVFile2.h"
#include "core/UiServices.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/EncodingChoice.h"
#include "dialogs/FileDialogEx.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M030100_ConvTableFile.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"

namespace {
struct BrowseKind {
    QString filter;
    QString extension;
    short purpose;
};

// Gives the file dialog its filter, default extension and purpose code for a format. A format
// outside the three known ones gets no filter or extension and purpose 3.
BrowseKind BrowseKindOf(short format)
{
    switch (format) {
    case CM030100_ConvTableFile::kFormatExcel:
        return {QStringLiteral("Excel ファイル (*.xls)|*.xls;*.xlsx;*.xlsm||"), QStringLiteral("xls"), 10};
    case CM030100_ConvTableFile::kFormatTsv:
        return {QStringLiteral("タブ区切りファイル (*.txt;*.tab;*.tsv)|*.txt;*.tab;*.tsv||"), QStringLiteral("txt"), 11};
    case CM030100_ConvTableFile::kFormatCsv:
        return {QStringLiteral("カンマ区切りファイル (*.txt;*.csv)|*.txt;*.csv||"), QStringLiteral("txt"), 12};
    default: return {QString(), QString(), 3};
    }
}

// Paths from a style sheet may still have backslash separators.
QString FilePath(QString path) { return path.replace(u'\\', u'/'); }

void ShowError(int textId, int captionId) { CMessageAlert(nullptr, textId, captionId, MessageType::kError); }
} // namespace

CD2131_Dialog::CD2131_Dialog(QWidget* parent, const CM030100_ConvTableFile* reference, const CKSX* document)
    : QDialog(parent), m_ui(std::make_unique<Ui::D2131_Dialog>())
{
    m_ui->setupUi(this);
    // Starting values for a new table. The three zeros show as empty fields, and CheckInput
    // refuses them until the user types a number.
    m_values.rdb = 1;
    m_values.format = CM030100_ConvTableFile::kFormatTsv;
    m_values.searchField = m_values.replaceField = m_values.firstRecord = 0;
    if (reference != nullptr) {
        m_values.fname = reference->m_strFName;
        m_values.sheet = reference->m_strSheet;
        m_values.encoding = reference->m_nEncoding;
        m_values.rdb = reference->m_nRdb;
        m_values.format = reference->m_nFormat;
        m_values.searchField = reference->m_nSearchField;
        m_values.replaceField = reference->m_nReplaceField;
        m_values.firstRecord = reference->m_nFirstRecord;
        // A document passed by the caller takes precedence over the one the reference belongs to.
        if (document == nullptr)
            document = reference->GetDocument();
    }
    if (document != nullptr) {
        const auto& inputs = document->m_pFileProcess->m_pOrgDB->m_aOrder;
        m_strDialogFolder = GetDefaultDialogFolder(document->GetPathName(), inputs.empty() ? QString() : inputs.front()->GetFName());
    }

    m_ui->c1238->setChecked(m_values.format == CM030100_ConvTableFile::kFormatExcel);
    m_ui->c1239->setChecked(m_values.format == CM030100_ConvTableFile::kFormatTsv);
    m_ui->c1240->setChecked(m_values.format == CM030100_ConvTableFile::kFormatCsv);
    m_ui->c1298->SetPathName(m_values.fname);
    // No sheet names are loaded yet, so this only empties and disables the list. FillSheetList
    // returns before it touches m_values.sheet, which keeps the stored sheet for the second call
    // below.
    FillSheetList();
    if (reference != nullptr) {
        const QString path = reference->GetFilePath();
        if (QString why; CheckFileReadable(path, &why) != 0) {
            CMessageAlert::ShowCannotRead(m_values.fname, why);
            ClearFile();
        } else if (m_values.format == CM030100_ConvTableFile::kFormatExcel) {
            if (LoadSheetNames() != 0) {
                CMessageAlert(nullptr, 168, 167, MessageType::kError, m_values.fname);
                ClearFile();
            }
            FillSheetList();
        }
    }
    ShowNumber(m_values.firstRecord, m_ui->c1244);
    ShowNumber(m_values.searchField, m_ui->c1083);
    ShowNumber(m_values.replaceField, m_ui->c1084);

    connect(m_ui->c1238, &QRadioButton::clicked, this, [this] { m_values.format = CM030100_ConvTableFile::kFormatExcel; });
    connect(m_ui->c1239, &QRadioButton::clicked, this, [this] { m_values.format = CM030100_ConvTableFile::kFormatTsv; });
    connect(m_ui->c1240, &QRadioButton::clicked, this, [this] { m_values.format = CM030100_ConvTableFile::kFormatCsv; });
    // activated reports choices made by the user only, so FillSheetList has to store the sheet
    // itself when it picks one.
    connect(m_ui->c1035, &QComboBox::activated, this, [this] { m_values.sheet = m_ui->c1035->currentText(); });
    connect(m_ui->c1242, &QPushButton::clicked, this, &CD2131_Dialog::OnBrowse);
    connect(m_ui->c1, &QPushButton::clicked, this, &CD2131_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD2131_Dialog::reject);
}

CD2131_Dialog::~CD2131_Dialog() = default;

int CD2131_Dialog::DoModal() { return CDialogRunner::Exec(*this) == QDialog::Accepted ? 1 : 2; }

// An empty fname makes CheckInput refuse OK for each of the three formats. The sheet list is not
// touched here; where it may hold names, the callers run FillSheetList afterwards.
void CD2131_Dialog::ClearFile()
{
    m_values.fname.clear();
    m_values.sheet.clear();
    m_ui->c1298->SetPathName(QString());
}

void CD2131_Dialog::ShowNumber(int value, CNumberEdit* field)
{
    field->setText(value > 0 ? QString::number(value) : QString());
}

// Always writes value, with 0 for a field that cannot be read, and succeeds only for 1 or more.
bool CD2131_Dialog::ReadNumber(const CNumberEdit* field, int& value)
{
    if (!field->GetNumber(value))
        value = 0;
    return value > 0;
}

void CD2131_Dialog::FillSheetList()
{
    CComboBoxExt& list = *m_ui->c1035;
    list.setEnabled(true);
    list.clear();
    list.addItems(m_aSheetNames);
    list.AdjustDroppedWidth();
    if (list.count() == 0) {
        list.setEnabled(false);
        return;
    }
    // MatchFixedString compares whole names without regard to case, so a stored "sheet1" finds
    // "Sheet1" and keeps its own spelling in m_values.
    const int found = m_values.sheet.isEmpty() ? -1 : list.findText(m_values.sheet, Qt::MatchFixedString);
    if (found >= 0) {
        list.setCurrentIndex(found);
        return;
    }
    // With no stored sheet, or one the workbook does not have, the first sheet is shown and also
    // stored, so that m_values agrees with the list.
    list.setCurrentIndex(0);
    m_values.sheet = list.itemText(0);
}

// Returns 0 on success. The old names are dropped first and m_values.sheet is left alone, so
// FillSheetList has to follow to show the result.
int CD2131_Dialog::LoadSheetNames()
{
    m_aSheetNames.clear();
    CExcelCommandProc excel(FilePath(m_values.fname));
    const int result = excel.GetSheetNames();
    m_aSheetNames = excel.GetSheetNameList();
    return result;
}

void CD2131_Dialog::OnBrowse()
{
    const BrowseKind kind = BrowseKindOf(m_values.format);
    CFileDialogEx dlg(kind.purpose, true, kind.extension, QString(), kind.filter, this);
    dlg.SetInitialFolder(m_strDialogFolder);
    // Leaving the file dialog without OK changes nothing here.
    if (dlg.DoModal() != 1)
        return;
    const QString path = dlg.GetPathName();
    m_values.fname = path;
    m_ui->c1298->SetPathName(path);
    // The old sheet belongs to the previous file. It must also be empty for a delimited file,
    // because CheckInput refuses one that still has a sheet.
    m_values.sheet.clear();
    m_aSheetNames.clear();
    FillSheetList();
    if (QString why; CheckFileReadable(path, &why) != 0) {
        CMessageAlert::ShowCannotRead(path, why);
        return; // the name stays; OK refuses it
    }
    if (m_values.format != CM030100_ConvTableFile::kFormatExcel) {
        // Choose works on a copy, so the stored encoding changes only on kTaken. kCancelled gives
        // up the file as well; other results keep both the file and the encoding.
        short code = m_values.encoding;
        const int chosen = CEncodingChoice::Choose(path, path, dlg.GetEncodingCode(), dlg.GetEncodingName(), code);
        if (chosen == CEncodingChoice::kTaken)
            m_values.encoding = code;
        else if (chosen == CEncodingChoice::kCancelled)
            ClearFile();
        return;
    }
    if (LoadSheetNames() != 0) {
        CMessageAlert(nullptr, 168, 167, MessageType::kError, path);
        ClearFile();
    }
    FillSheetList();
}

// Reads the file with the chosen encoding and asks for at least one delimiter anywhere in its
// text. A file with a single column and no delimiter therefore fails, as does one that cannot be
// opened or read.
bool CD2131_Dialog::CheckDelimitedFile(const QString& delimiter) const
{
    CReadSVFile2 file(FilePath(m_values.fname), m_values.encoding, delimiter);
    if (file.OpenFile() != 0 || file.ReadFile() != 0)
        return false;
    return file.GetFileTextView().contains(delimiter);
}

// Stops at the first failure, so numbers further down keep their previous values: an empty c1244
// sets firstRecord to 0 and leaves searchField and replaceField unread.
int CD2131_Dialog::CheckInput()
{
    switch (m_values.format) {
    case CM030100_ConvTableFile::kFormatExcel:
        if (m_values.fname.isEmpty() || m_values.sheet.isEmpty()) {
            ShowError(174, 173);
            return 1;
        }
        break;
    case CM030100_ConvTableFile::kFormatTsv:
        // A sheet is left over when the user picks a workbook and then switches the radio to TSV,
        // and that ends here with 176. The file is opened only when the two cheaper tests pass.
        if (m_values.fname.isEmpty() || !m_values.sheet.isEmpty() || !CheckDelimitedFile(QStringLiteral("\t"))) {
            ShowError(176, 175);
            return 1;
        }
        break;
    case CM030100_ConvTableFile::kFormatCsv:
        if (m_values.fname.isEmpty() || !m_values.sheet.isEmpty() || !CheckDelimitedFile(QStringLiteral(","))) {
            ShowError(178, 177);
            return 1;
        }
        break;
    default: break;
    }
    if (!ReadNumber(m_ui->c1244, m_values.firstRecord)) {
        ShowError(180, 179);
        return 1;
    }
    if (!ReadNumber(m_ui->c1083, m_values.searchField)) {
        ShowError(182, 181);
        return 1;
    }
    if (!ReadNumber(m_ui->c1084, m_values.replaceField)) {
        ShowError(184, 183);
        return 1;
    }
    return 0;
}

// Overrides the dialog's own accept, so a failed check leaves the dialog open for correction.
void CD2131_Dialog::accept()
{
    if (CheckInput() == 0)
        QDialog::accept();
}
