/*
 * Ties two text editors and their check boxes to the prefix and suffix in m_values. Typing updates
 * the stored text and, through UpdateChecks, whether the matching box can be used.
 */
#include "dialogs/D214_Page.h"

#include "ui_D214_Page.h"

#include "core/TextUtility.h"
#include "dialogs/EditCommands.h"

CD214_Page::CD214_Page(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::D214_Page>())
{
    m_ui->setupUi(this);
    m_pCommands = new CEditCommands(this, [this] { return FocusedEditor(); });
    m_pCommands->AddEditor(m_ui->c1246);
    m_pCommands->AddEditor(m_ui->c1247);
    const std::pair<CStyleEditCtrlEx*, CWordValues*> editors[] = {{m_ui->c1246, &m_values.prefix}, {m_ui->c1247, &m_values.suffix}};
    for (auto [editor, word] : editors)
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor = editor, word = word] {
            word->word = ReplaceLineBreaks(editor->GetStyleBunText(false), QStringLiteral("\r\n"));
            UpdateChecks();
        });
    connect(m_ui->c1248, &QCheckBox::clicked, this, [this](bool on) { m_values.prefix.ifEmpty = on ? 1 : 0; });
    connect(m_ui->c1009, &QCheckBox::clicked, this, [this](bool on) { m_values.suffix.ifEmpty = on ? 1 : 0; });
    UpdateChecks();
}

CD214_Page::~CD214_Page() = default;

void CD214_Page::SetFromElement(const CAdditionalWordValues& values)
{
    // A copy is needed because the caller may pass what GetValues returned, that is m_values
    // itself, and filling the editors can run the textChanged handlers that write to it.
    const CAdditionalWordValues loaded = values;
    m_ui->c1246->SetStyleBunText(ReplaceLineBreaks(loaded.prefix.word, QStringLiteral("\r")));
    m_ui->c1247->SetStyleBunText(ReplaceLineBreaks(loaded.suffix.word, QStringLiteral("\r")));
    m_values = loaded; // as stored, whatever the editors' round trip gives
    m_ui->c1248->setChecked(m_values.prefix.ifEmpty == 1);
    m_ui->c1009->setChecked(m_values.suffix.ifEmpty == 1);
    // Needed once more, since any earlier run from the handlers saw m_values before the loaded
    // values were put back.
    UpdateChecks();
}

// Returns null when neither editor has the focus, for instance while a check box has it.
CStyleEditCtrlEx* CD214_Page::FocusedEditor() const
{
    if (m_ui->c1246->hasFocus())
        return m_ui->c1246;
    if (m_ui->c1247->hasFocus())
        return m_ui->c1247;
    return nullptr;
}

void CD214_Page::UpdateChecks()
{
    m_ui->c1248->setEnabled(!m_values.prefix.word.isEmpty());
    m_ui->c1009->setEnabled(!m_values.suffix.word.isEmpty());
}
