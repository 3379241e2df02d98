/*
 * Lets the user pick one entry of the settings' application list and keeps a complete record for
 * it, including its related programs, which can be started from here. A choice in the combo box
 * rebuilds the record, refills the program list and then announces the change. An empty name in
 * the record is the mark for "nothing chosen": the note on the page and the options dialog both go
 * by it. The settings are held by reference and must outlive the page.
 */
#include "dialogs/D7221_Page.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "platform/ProcessLauncher.h"

#include "ui_D7221_Page.h"

#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int kProgramRole = Qt::UserRole;

// Shown while no layout application is chosen: OK then keeps the one the style sheet has.
const QString kNoneListed = QStringLiteral("zwt.ini にレイアウトソフトが登録されていないため、選択できません。\n"
                                           "（[LAYOUT_SOFT] の COUNT と NAME_1 などで登録します）\n"
                                           "OK では、レイアウトソフト以外の設定を反映します。");
const QString kNotChosen = QStringLiteral("レイアウトソフトが選択されていません。\n"
                                          "OK では、レイアウトソフト以外の設定を反映します。");

// A script runs under the interpreter of its "#!" line, any other executable file as it is.
int StartProgram(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return 1;
    // The "#!" line is looked for first, so a script takes this way whatever its execute
    // permission says.
    if (!CProcessLauncher::FindInterpreter(path).isEmpty())
        return CProcessLauncher().StartScriptDetached(path, QStringList());
    // The permission is tested before the start; 0 needs both the permission and a successful
    // start.
    return info.isExecutable() && QProcess::startDetached(path, {}) ? 0 : 1;
}
} // namespace

CD7221_Page::CD7221_Page(const CM0909_LayoutSoft& record, const CZWTINI& ini, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D7221_Page>()), m_ini(ini), m_record(record)
{
    m_ui->setupUi(this);
    m_ui->c1289->addItems(ini.GetSoftList(CZWTINI::kSoftName));
    // MatchFixedString compares the whole text without regard to case. When the name is found the
    // record keeps the style sheet's own values, and the settings' values replace them only once
    // the user makes a choice.
    const int found = m_ui->c1289->findText(m_record.m_strName, Qt::MatchFixedString);
    m_ui->c1289->setCurrentIndex(found);
    if (found < 0) {
        // Not in the list: nothing is chosen and OK waits for a choice.
        m_record.m_strName.clear();
        m_record.m_strFName.clear();
    }
    m_ui->c1289->AdjustDroppedWidth();
    m_ui->c1289->setEnabled(m_ui->c1289->count() > 0);
    FillRelated();
    // activated comes only from the user's action, not from setCurrentIndex, so showing the
    // current entry does not overwrite the record.
    connect(m_ui->c1289, &QComboBox::activated, this, &CD7221_Page::Choose);
    connect(m_ui->c1003, &QListWidget::itemSelectionChanged, this, &CD7221_Page::UpdateRunButton);
    connect(m_ui->c1349, &QPushButton::clicked, this, &CD7221_Page::OnRun);
}

CD7221_Page::~CD7221_Page() = default;

// Rebuilds the whole record from entry j, so that no field of the earlier choice remains. An index
// outside the list, such as -1, empties it.
void CD7221_Page::Choose(int j)
{
    CM0909_LayoutSoft& r = m_record;
    const int entries = m_ini.GetSoftList(CZWTINI::kSoftName).size();
    // value(j) gives an empty string for an index outside a list, so a settings list that is
    // shorter than the list of names does no harm.
    auto value = [this, j](CZWTINI::SoftKey key) { return m_ini.GetSoftList(key).value(j); };
    // The paths need this test because an empty text should not go through MakeAbsolutePath; the
    // plain texts below become empty by themselves.
    const bool chosen = j >= 0 && j < entries;
    r.m_strName = chosen ? value(CZWTINI::kSoftName) : QString();
    r.m_strFName = chosen ? m_ini.MakeAbsolutePath(value(CZWTINI::kSoftFName)) : QString();
    r.m_strExeFolder = chosen ? m_ini.MakeAbsolutePath(value(CZWTINI::kSoftExeFolder)) : QString();
    r.m_strImportExe = value(CZWTINI::kSoftImportExe);
    r.m_strImportOption = value(CZWTINI::kSoftImportOption);
    r.m_strIvImportExe = value(CZWTINI::kSoftIvImportExe);
    r.m_strIvImportOption = value(CZWTINI::kSoftIvImportOption);
    r.m_strExportExe = value(CZWTINI::kSoftExportExe);
    r.m_strExportOption = value(CZWTINI::kSoftExportOption);
    r.m_strTemplateExe = value(CZWTINI::kSoftTemplateExe);
    r.m_strTemplateOption = value(CZWTINI::kSoftTemplateOption);
    // The related programs of every entry lie one after the other in the settings' lists.
    r.m_aOptionExe.clear();
    r.m_aOptionName.clear();
    r.m_nOptionCount = 0;
    if (chosen) {
        // The start of entry j is the sum of the counts before it. With counts 2, 0 and 3, entry 2
        // starts at 2 and takes programs 2, 3 and 4, while entry 1 takes none.
        const QList<int>& counts = m_ini.GetSoftOptionCounts();
        int first = 0;
        for (int i = 0; i < j && i < counts.size(); ++i)
            first += counts[i];
        const int count = counts.value(j);
        for (int k = first; k < first + count; ++k) {
            // Both lists get exactly count elements, with empty strings where the settings hold
            // fewer, so name and program stay paired by index.
            r.m_aOptionExe.append(m_ini.GetSoftOptionExes().value(k));
            r.m_aOptionName.append(m_ini.GetSoftOptionNames().value(k));
        }
        r.m_nOptionCount = count;
    }
    FillRelated();
    // Sent last, because a receiver may read the record straight away.
    emit Changed();
}

void CD7221_Page::FillRelated()
{
    m_ui->c1003->clear();
    // A name without a program, or a program without a name, is not listed.
    const int count = std::min<int>(m_record.m_aOptionName.size(), m_record.m_aOptionExe.size());
    for (int k = 0; k < count; ++k) {
        auto* item = new QListWidgetItem(m_record.m_aOptionName[k]);
        item->setData(kProgramRole, m_record.m_aOptionExe[k]); // the program stays with its name when sorted
        m_ui->c1003->addItem(item);
    }
    m_ui->c1003->sortItems();
    m_ui->c1003->AdjustHorizontalExtent();
    // Clearing the list has removed the selection, so the run button has to be set anew.
    UpdateRunButton();
    m_ui->c1350->setText(m_ui->c1289->count() > 0 ? kNotChosen : kNoneListed);
    m_ui->c1350->setHidden(!m_record.m_strName.isEmpty());
}

void CD7221_Page::UpdateRunButton() { m_ui->c1349->setEnabled(!m_ui->c1003->selectedItems().isEmpty()); }

int CD7221_Page::OnRun()
{
    const QList<QListWidgetItem*> selected = m_ui->c1003->selectedItems();
    if (selected.isEmpty())
        return 1;
    // The button stays disabled during the start and the message, and UpdateRunButton sets it
    // again from the selection afterwards.
    m_ui->c1349->setEnabled(false);
    const QString program = selected.first()->data(kProgramRole).toString();
    // Backslashes become slashes before the path is made absolute. The change is made on a copy,
    // because the message below names the program as the settings write it.
    const QString path = m_ini.MakeAbsolutePath(QString(program).replace(u'\\', u'/'));
    const int result = m_starter ? m_starter(path) : StartProgram(path);
    if (result != 0)
        CMessageAlert(this, 308, 307, MessageType::kError, program);
    UpdateRunButton();
    return result;
}
