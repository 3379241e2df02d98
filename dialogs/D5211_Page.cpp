#include "dialogs/D5211_Page.h"

#include "ui_D5211_Page.h"

#include "core/ZWTINI.h"
#include "dialogs/D521_Dialog.h"
#include "model/KSX.h"
#include "model/M0102_ColumnLists.h"
#include "views/MainFrm.h"

CD5211_Page::CD5211_Page(CD521_Dialog* palette)
    : QWidget(palette), m_ui(std::make_unique<Ui::D5211_Page>()), m_pPalette(palette)
{
    m_ui->setupUi(this);
    connect(List(), &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = List()->selectedItems();
        m_strChosen = selected.isEmpty() ? QString() : selected.first()->text();
    });
    connect(List(), &QListWidget::itemDoubleClicked, this, [this] { m_pPalette->InsertIntoTarget(m_strChosen); });
    RefreshList();
}

CD5211_Page::~CD5211_Page() = default;

CListBoxExt* CD5211_Page::List() const { return m_ui->c1219; }

void CD5211_Page::RefreshList()
{
    const QSignalBlocker block(List());
    List()->clear();
    CMainFrame* frame = m_pPalette->Frame();
    const CKSX* doc = frame != nullptr ? frame->Document() : nullptr;
    if (doc != nullptr && doc->m_pFileProcess && doc->m_pFileProcess->m_pFldFormat) {
        for (const CM010201_Order* order : CM0102_ColumnLists::ByUseOrder(doc->m_pFileProcess->m_pFldFormat->m_aOrder))
            List()->addItem(order->GetName());
    }
    if (const CZWTINI* ini = frame != nullptr ? frame->GetINI() : nullptr) {
        List()->addItems({ini->GetSysFldIntermediateNameDbFileNo(), ini->GetSysFldIntermediateNameDbRecNo(),
                          ini->GetSysFldIntermediateNameDbEndRecNo(), ini->GetSysFldIntermediateNameOutRecNo(),
                          ini->GetSysFldIntermediateNameOutEndRecNo()});
    }
    List()->AdjustHorizontalExtent();
    m_strChosen.clear();
}
