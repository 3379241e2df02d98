/*
 * Collects a file name, a page size and section names, and writes a new document from them. The
 * size list and the two side boxes follow each other: picking a size sets the sides, and changing
 * a side picks the matching size. OnBrowse records the path the user chose in the save dialog, and
 * accept() compares it with the typed path before it replaces a file. The document is built in
 * memory inside accept(), so a refused entry leaves the disk as it was.
 */
#include "tools/ptk7/PtkNewDialog.h"

#include "platform/PtkDocument.h"
#include "ui_PtkNewDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <iterator>

namespace {
// Sides in millimetres; a width of 0 marks the entry that has no size of its own and is listed by
// name alone.
struct PageSize {
    const char16_t* name;
    int width, height;
};
// The usual book and catalogue sizes, portrait; the last entry is any other size.
constexpr PageSize kSizes[] = {{u"A4", 210, 297}, {u"A5", 148, 210}, {u"B5", 182, 257}, {u"B6", 128, 182},
                               {u"四六判", 127, 188}, {u"ユーザー定義", 0, 0}};
// The custom entry must stay last: code here treats the indexes below kCustom as real sizes, now 0
// to 4 with kCustom 5.
constexpr int kCustom = int(std::size(kSizes)) - 1;

// An extension that is already there is kept: "book" becomes "book.ptk", "book.txt" stays.
QString WithExtension(const QString& path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".ptk") : path;
}
} // namespace

CPtkNewDialog::CPtkNewDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PtkNewDialog>())
{
    m_ui->setupUi(this);
    for (const PageSize& size : kSizes)
        m_ui->pageSize->addItem(size.width ? QStringLiteral("%1（%2 × %3 mm）").arg(QString::fromUtf16(size.name)).arg(size.width).arg(size.height)
                                           : QString::fromUtf16(size.name));
    // The range is set before any value, as a spin box clamps to its range, and before the
    // connections, so a clamp does not reach OnSideChanged.
    for (QSpinBox* side : {m_ui->pageWidth, m_ui->pageHeight})
        side->setRange(CPtkDocument::kMinPageMm, CPtkDocument::kMaxPageMm);
    m_ui->fileName->setText(QDir::toNativeSeparators(path));
    m_ui->error->hide();
    connect(m_ui->pageSize, &QComboBox::activated, this, &CPtkNewDialog::OnPageSize);
    connect(m_ui->pageWidth, &QSpinBox::valueChanged, this, &CPtkNewDialog::OnSideChanged);
    connect(m_ui->pageHeight, &QSpinBox::valueChanged, this, &CPtkNewDialog::OnSideChanged);
    connect(m_ui->browse, &QPushButton::clicked, this, &CPtkNewDialog::OnBrowse);
    connect(m_ui->ok, &QPushButton::clicked, this, &CPtkNewDialog::accept);
    connect(m_ui->cancel, &QPushButton::clicked, this, &CPtkNewDialog::reject);
    m_ui->pageSize->setCurrentIndex(0);
    // Called by hand because setCurrentIndex() does not emit activated, which is for the user's
    // choices only.
    OnPageSize(0);
}

// Defined here, where Ui::PtkNewDialog is complete; unique_ptr could not delete it from the
// header.
CPtkNewDialog::~CPtkNewDialog() = default;

void CPtkNewDialog::OnPageSize(int index)
{
    if (index < 0 || index >= kCustom)
        return; // a size of the user's own keeps the sides as they are
    // Going from A4 to A5 passes through 148 × 297, which matches no entry; unblocked,
    // OnSideChanged would switch the list to the custom entry in between.
    const QSignalBlocker width(m_ui->pageWidth), height(m_ui->pageHeight);
    m_ui->pageWidth->setValue(kSizes[index].width);
    m_ui->pageHeight->setValue(kSizes[index].height);
}

// Sides typed in pick the size they make, or "ユーザー定義".
void CPtkNewDialog::OnSideChanged()
{
    int index = kCustom;
    for (int i = 0; i < kCustom; ++i)
        if (kSizes[i].width == m_ui->pageWidth->value() && kSizes[i].height == m_ui->pageHeight->value())
            index = i;
    // 148 × 210 selects index 1, 148 × 211 selects kCustom. This does not emit activated, so the
    // sides are not set again.
    m_ui->pageSize->setCurrentIndex(index);
}

void CPtkNewDialog::OnBrowse()
{
    QFileDialog files(this, QStringLiteral("名前を付けて保存"));
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setNameFilter(QStringLiteral("PT-K7 文書 (*.ptk)"));
    files.setDefaultSuffix(QStringLiteral("ptk"));
    const QFileInfo current(QDir::fromNativeSeparators(m_ui->fileName->text().trimmed()));
    if (!current.fileName().isEmpty()) {
        files.setDirectory(current.absolutePath());
        files.selectFile(current.fileName());
    }
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    // Qt's save dialog asks before it accepts an existing file, so this path counts as confirmed.
    m_strConfirmed = WithExtension(files.selectedFiles().first());
    m_ui->fileName->setText(QDir::toNativeSeparators(m_strConfirmed));
}

void CPtkNewDialog::ShowError(const QString& text, QWidget* field)
{
    m_ui->error->setText(text);
    m_ui->error->show();
    field->setFocus(Qt::OtherFocusReason);
}

void CPtkNewDialog::accept()
{
    const QString typed = QDir::fromNativeSeparators(m_ui->fileName->text().trimmed());
    if (typed.isEmpty())
        return ShowError(QStringLiteral("保存先を指定してください。"), m_ui->fileName);
    const QFileInfo file(WithExtension(typed));
    const QString path = file.absoluteFilePath();
    if (!file.absoluteDir().exists())
        return ShowError(QStringLiteral("保存先のフォルダがありません：%1").arg(QDir::toNativeSeparators(file.absolutePath())),
                         m_ui->fileName);
    // The confirmation holds for that one path: editing the name afterwards to another existing
    // file is refused.
    if (file.exists() && path != QFileInfo(m_strConfirmed).absoluteFilePath())
        return ShowError(QStringLiteral("同じ名前のファイルがあります：%1\n別の名前を指定するか、参照から選んで置き換えてください。")
                             .arg(QDir::toNativeSeparators(path)),
                         m_ui->fileName);

    CPtkDocument doc;
    // Blank lines are skipped and names trimmed, so "A", "", " A " fails at the third line as a
    // duplicate.
    for (const QString& line : m_ui->sections->toPlainText().split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && doc.AddSection(name) != 0)
            return ShowError(QStringLiteral("セクション名「%1」が重複しています。").arg(name), m_ui->sections);
    }
    if (doc.Sections().isEmpty())
        return ShowError(QStringLiteral("セクション名を1つ以上入力してください。"), m_ui->sections);
    if (doc.SetPage({m_ui->pageWidth->value(), m_ui->pageHeight->value(), m_ui->spreads->isChecked()}) != 0)
        return ShowError(doc.ErrorString(), m_ui->pageWidth);
    if (doc.Save(path) != 0)
        return ShowError(QStringLiteral("文書を保存できません：%1\n%2").arg(QDir::toNativeSeparators(path), doc.WriteReason()),
                         m_ui->fileName);
    // Set before QDialog::accept(), whose signals may lead a receiver to ask for SavedPath().
    m_strSaved = path;
    QDialog::accept();
}
