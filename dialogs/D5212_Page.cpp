/*
 * Supplies the palette page that lists the style sheet's processed columns, reading their names
 * from the text process by index.
 */
#include "dialogs/D5212_Page.h"

#include "ui_D5212_Page.h"

#include "model/KSX.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"

CD5212_Page::CD5212_Page(CD521_Dialog* palette) : CPalettePage(palette), m_ui(std::make_unique<Ui::D5212_Page>())
{
    m_ui->setupUi(this);
    ConnectList();
}

CD5212_Page::~CD5212_Page() = default;

CListBoxExt* CD5212_Page::List() const { return m_ui->c1003; }

QStringList CD5212_Page::Names(const CKSX* document, const CZWTINI*) const
{
    QStringList names;
    // Without a document or a text process the list is empty; the settings argument is not used.
    if (document != nullptr && document->m_pTextProcess) {
        for (int i = 0; i < document->m_pTextProcess->GetCount(); ++i)
            names.append(document->m_pTextProcess->GetNewField(i)->GetName());
    }
    return names;
}
