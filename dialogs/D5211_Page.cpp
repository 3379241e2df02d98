/*
 * Supplies one palette page with its list box and the names to show in it; the shared page
 * behaviour comes from CPalettePage.
 */
#include "dialogs/D5211_Page.h"

#include "ui_D5211_Page.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M0102_ColumnLists.h"

CD5211_Page::CD5211_Page(CD521_Dialog* palette) : CPalettePage(palette), m_ui(std::make_unique<Ui::D5211_Page>())
{
    m_ui->setupUi(this);
    ConnectList();
}

CD5211_Page::~CD5211_Page() = default;

CListBoxExt* CD5211_Page::List() const { return m_ui->c1219; }

QStringList CD5211_Page::Names(const CKSX* document, const CZWTINI* ini) const
{
    QStringList names;
    // The chain of pointers is tested before use, so a missing document or format just yields no
    // DB columns.
    if (document != nullptr && document->m_pFileProcess && document->m_pFileProcess->m_pFldFormat) {
        for (const CM010201_Order* order : CM0102_ColumnLists::UsedInStoredOrder(document->m_pFileProcess->m_pFldFormat->m_aOrder))
            names.append(order->GetName());
    }
    // This does not depend on the document: with settings alone, the list consists of the five
    // pseudo-column names.
    if (ini != nullptr) {
        names += {ini->GetSysFldIntermediateNameDbFileNo(), ini->GetSysFldIntermediateNameDbRecNo(),
                  ini->GetSysFldIntermediateNameDbEndRecNo(), ini->GetSysFldIntermediateNameOutRecNo(),
                  ini->GetSysFldIntermediateNameOutEndRecNo()};
    }
    return names;
}
