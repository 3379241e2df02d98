#include "dialogs/D5212_Page.h"

#include "ui_D5212_Page.h"

#include "dialogs/D521_Dialog.h"
#include "model/KSX.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "views/MainFrm.h"

CD5212_Page::CD5212_Page(CD521_Dialog* palette)
    : QWidget(palette), m_ui(std::make_unique<Ui::D5212_Page>()), m_pPalette(palette)
{
    m_ui->setupUi(this);
    connect(List(), &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = List()->selectedItems();
        m_strChosen = selected.isEmpty() ? QString() : selected.first()->text();
    });
    connect(List(), &QListWidget::itemDoubleClicked, this, [this] { m_pPalette->InsertIntoTarget(m_strChosen); });
    RefreshList();
}

CD5212_Page::~CD5212_Page() = default;

CListBoxExt* CD5212_Page::List() const { return m_ui->c1003; }

void CD5212_Page::RefreshList()
{
    const QSignalBlocker block(List());
    List()->clear();
    CMainFrame* frame = m_pPalette->Frame();
    const CKSX* doc = frame != nullptr ? frame->Document() : nullptr;
    if (doc != nullptr && doc->m_pTextProcess) {
        for (int i = 0; i < doc->m_pTextProcess->GetCount(); ++i)
            List()->addItem(doc->m_pTextProcess->GetNewField(i)->GetName());
    }
    List()->AdjustHorizontalExtent();
    m_strChosen.clear();
}
