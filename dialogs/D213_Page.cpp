/*
 * Passes a column's conversion tables into the list editor and back out, converting between the
 * page's CM04020301_File pointers and the editor's entry type. Ownership moves with them in both
 * directions.
 */
#include "dialogs/D213_Page.h"

#include "ui_D213_Page.h"

#include "model/M04020301_File.h"

CD213_Page::CD213_Page(const CKSX* document, CM040203_ConversionTable* owner, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D213_Page>())
{
    m_ui->setupUi(this);
    const CConvTableListEditor::Controls controls{m_ui->c1311, m_ui->c1135, m_ui->c1136, m_ui->c1133,
                                                  m_ui->c1220, m_ui->c1033, m_ui->c1236};
    // The factory keeps the bare owner pointer, so owner must live as long as the editor can
    // create entries.
    m_pEditor = new CConvTableListEditor(
        controls, [owner] { return std::make_unique<CM04020301_File>(owner); }, document, this);
    m_pEditor->FillGrid();
}

CD213_Page::~CD213_Page() = default;

void CD213_Page::SetFromElement(std::vector<std::unique_ptr<CM04020301_File>> files)
{
    CConvTableListEditor::Entries entries;
    for (auto& file : files)
        entries.push_back(std::move(file));
    m_pEditor->SetEntries(std::move(entries));
}

std::vector<std::unique_ptr<CM04020301_File>> CD213_Page::TakeFiles()
{
    std::vector<std::unique_ptr<CM04020301_File>> files;
    // The cast also holds for loaded entries, since SetFromElement accepts no other type.
    // release() hands each object to its new pointer without deleting it.
    for (auto& entry : m_pEditor->TakeEntries()) // the factory above makes every entry a CM04020301_File
        files.emplace_back(static_cast<CM04020301_File*>(entry.release()));
    return files;
}
