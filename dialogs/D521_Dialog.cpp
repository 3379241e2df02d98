/*
 * Keeps a modeless tool window from which column names are put into one of two editors. Its two
 * pages hold the names, and the radio buttons set m_nInsertTarget. OnInsert takes the chosen name
 * from the page on show and hands it to InsertIntoTarget, which finds the target through the frame
 * at that moment, inserts the name and moves the focus there.
 */
#include "dialogs/D521_Dialog.h"

#include "ui_D521_Dialog.h"

#include "dialogs/D5211_Page.h"
#include "dialogs/D5212_Page.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrlEx.h"
#include "views/V52_FormView.h"

#include <QKeyEvent>

CD521_Dialog::CD521_Dialog(CMainFrame* frame)
    : QDialog(frame, Qt::Tool), m_ui(std::make_unique<Ui::D521_Dialog>()), m_pFrame(frame)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CD521_Dialog"));
    setModal(false);
    m_pInputPage = new CD5211_Page(this);
    m_pProcessedPage = new CD5212_Page(this);
    m_ui->c1032->addTab(m_pInputPage, QStringLiteral("入力列"));
    m_ui->c1032->addTab(m_pProcessedPage, QStringLiteral("加工列"));
    m_ui->c1032->setCurrentIndex(0);
    connect(m_ui->c1022, &QRadioButton::clicked, this, [this] { m_nInsertTarget = 1; });
    connect(m_ui->c1023, &QRadioButton::clicked, this, [this] { m_nInsertTarget = 2; });
    connect(m_ui->c1305, &QPushButton::clicked, this, &CD521_Dialog::OnInsert);
    SetInsertTarget(m_nInsertTarget);
    // The tab widget gets room for at least 14 full-width characters across and 16 text lines
    // down, measured in the current font.
    const int width = fontMetrics().horizontalAdvance(QString(14, u'字'));
    m_ui->c1032->setMinimumSize(width, fontMetrics().lineSpacing() * 16);
}

CD521_Dialog::~CD521_Dialog() = default;

bool CD521_Dialog::Create()
{
    show();
    raise();
    activateWindow();
    return isVisible();
}

// setChecked does not emit clicked, so the number is stored here as well. A target other than 1
// checks c1023, just as InsertIntoTarget treats it as the replace dialog.
void CD521_Dialog::SetInsertTarget(int target)
{
    m_nInsertTarget = target;
    (target == 1 ? m_ui->c1022 : m_ui->c1023)->setChecked(true);
}

void CD521_Dialog::InsertIntoTarget(const QString& name)
{
    // The QPointer turns null once the frame is destroyed, and then nothing is inserted.
    CMainFrame* frame = m_pFrame.data();
    if (frame == nullptr || name.isEmpty())
        return;
    QWidget* editor = nullptr;
    if (m_nInsertTarget == 1) {
        if (auto* view = qobject_cast<CV52_FormView*>(frame->GetLiveView(EFormView::V52))) {
            view->InsertFieldName(name);
            editor = view->Editor();
        }
    } else if (CReplaceStyleBunDlg* dlg = frame->GetReplaceDlg(); dlg != nullptr && dlg->isVisible()) {
        dlg->InsertFieldName(name);
        editor = dlg->CurrentBox();
    }
    // The keys go on where the name went, the caret after it, as if the name had been typed there.
    if (editor != nullptr) {
        editor->activateWindow();
        editor->setFocus(Qt::OtherFocusReason);
    }
}

// A page on the tab not selected is not visible, so a name still chosen there is ignored. The
// button is disabled while the insertion runs, so a click cannot start a second one.
void CD521_Dialog::OnInsert()
{
    m_ui->c1305->setEnabled(false);
    QString name;
    if (m_pInputPage->isVisible() && !m_pInputPage->ChosenName().isEmpty())
        name = m_pInputPage->ChosenName();
    else if (m_pProcessedPage->isVisible() && !m_pProcessedPage->ChosenName().isEmpty())
        name = m_pProcessedPage->ChosenName();
    if (!name.isEmpty())
        InsertIntoTarget(name);
    m_ui->c1305->setEnabled(true);
}

void CD521_Dialog::keyPressEvent(QKeyEvent* event)
{
    // Enter inserts nothing and closes nothing; Esc hides the palette (QDialog's reject).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog would answer Enter by clicking the default button, so the event must end here.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
