/*
 * Adds an encoding list to Qt's file dialog and turns the selected entry into a code and a name.
 * The constructor sets up the dialog, appends the row and fills the list by purpose. On OK, accept
 * stores the choice in the members before the base class acts, and the getters are meant to be
 * read after DoModal. The static functions use no dialog state and can be called without a
 * CFileDialogEx.
 */
#include "dialogs/FileDialogEx.h"

#include "dialogs/ComboBoxExt.h"
#include "dialogs/DialogRunner.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QRegularExpression>

namespace {
const QString kAuto = QStringLiteral("自動選択");
const QString kSjis = QStringLiteral("シフトJIS");
const QString kUnicode = QStringLiteral("Unicode");
const QString kUnicodeBE = QStringLiteral("UnicodeBE");
const QString kUtf8 = QStringLiteral("UTF-8");
const QString kUtf8N = QStringLiteral("UTF-8N");
} // namespace

CFileDialogEx::CFileDialogEx(short purpose, bool open, const QString& defaultExtension, const QString& fileName,
                             const QString& filter, QWidget* parent)
    : QFileDialog(parent), m_nPurpose(purpose), m_bOpen(open)
{
    setObjectName(QStringLiteral("CFileDialogEx"));
    // Needed before layout() is used below: only Qt's own dialog has a widget layout that can take
    // another row.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setWindowTitle(open ? QStringLiteral("開く") : QStringLiteral("名前を付けて保存"));
    setDefaultSuffix(defaultExtension);
    const QStringList filters = NameFilters(filter);
    // Without a filter Qt's default stays in force.
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.isEmpty())
        selectFile(fileName);

    auto* label = new QLabel(QStringLiteral("文字コード(&C):"), this);
    m_pEncoding = new CComboBoxExt(this);
    m_pEncoding->setObjectName(QStringLiteral("c1020"));
    m_pEncoding->setAccessibleName(QStringLiteral("文字コード"));
    label->setBuddy(m_pEncoding);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // rowCount() is the index just past the last used row, so the new row lands below
        // everything else.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(m_pEncoding, row, 1);
    }
    FillEncodingList();
    GiveRoom(*this);
}

// Finds Qt's inner views by their object names; a dialog that has no such views only gets the new
// size.
void CFileDialogEx::GiveRoom(QFileDialog& dialog)
{
    // Grows each dimension separately and shrinks none: 640 x 600 becomes 880 x 600.
    dialog.resize(dialog.size().expandedTo(QSize(880, 500)));
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        // Must be off, or the last column would take spare width that belongs to the name column,
        // 0.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 16);
}

// `preselected` is an index into the returned list, not an encoding code: purpose 7 gives 1, which
// is Unicode there. A change in the order of a list has to be matched by its index.
QStringList CFileDialogEx::EncodingEntries(short purpose, bool open, int* preselected)
{
    if (preselected)
        *preselected = 0;
    const QStringList texts{kAuto, kSjis, kUnicode, kUnicodeBE, kUtf8};
    switch (purpose) {
    case 0: case 5: case 6: case 8: case 10: case 13: case 15: case 16: case 17:
        return {kAuto};
    case 1: case 2: case 3: case 9: case 11: case 12:
        return texts;
    case 4: case 18: case 19: case 20: case 21:
    case 22: // the output table is always written in UTF-16LE
        return {kUnicode};
    case 7:
        if (preselected)
            *preselected = 1;
        return {kSjis, kUnicode};
    case 14:
        return {open ? kAuto : kUnicode};
    default:
        if (preselected)
            *preselected = -1;
        return {};
    }
}

// The whole text must match exactly, so the entries of the list and this table have to share the
// same constants.
short CFileDialogEx::EncodingCode(const QString& name)
{
    const QList<std::pair<QString, short>> codes{{kAuto, 0},       {kSjis, 2}, {kUnicode, 3},
                                                 {kUnicodeBE, 4}, {kUtf8, 5}, {kUtf8N, 6}};
    for (const auto& [text, code] : codes) {
        if (text == name)
            return code;
    }
    return -1;
}

// Takes description and patterns in pairs. "説明 (*.a)|*.a|説明2|*.b;*.c||" splits into six parts, the
// two empty ones at the end are dropped, and the result is "説明 (*.a)" and "説明2 (*.b *.c)".
QStringList CFileDialogEx::NameFilters(const QString& filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList parts = filter.split(u'|');
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList out;
    // A last description without patterns forms no pair and is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Drops the patterns already in the description; otherwise the parentheses added below
        // would make a second group.
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the
        // description is left alone.
        out.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    return out;
}

void CFileDialogEx::FillEncodingList()
{
    int preselected = 0;
    const QStringList entries = EncodingEntries(m_nPurpose, m_bOpen, &preselected);
    m_pEncoding->clear();
    m_pEncoding->addItems(entries);
    m_pEncoding->setEnabled(!entries.isEmpty());
    m_pEncoding->setCurrentIndex(entries.isEmpty() ? -1 : preselected);
}

// Sets the code and the name together or not at all: with no selection or an unknown text both
// keep their former values.
void CFileDialogEx::ReadEncoding()
{
    const int index = m_pEncoding->currentIndex();
    if (index < 0)
        return;
    const QString name = m_pEncoding->itemText(index);
    const short code = EncodingCode(name);
    if (code < 0)
        return;
    m_nEncoding = code;
    m_strEncodingName = name;
}

void CFileDialogEx::accept()
{
    // The base accept() may keep the dialog open, for example when an overwrite is declined; the
    // next OK then reads the list afresh.
    ReadEncoding();
    QFileDialog::accept();
}

int CFileDialogEx::DoModal() { return CDialogRunner::Exec(*this) == QDialog::Accepted ? 1 : 2; }

QString CFileDialogEx::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void CFileDialogEx::SetInitialFolder(const QString& folder)
{
    if (!folder.isEmpty())
        setDirectory(folder);
}
