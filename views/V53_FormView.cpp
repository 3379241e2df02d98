#include "views/V53_FormView.h"

#include "ui_V53_FormView.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "dialogs/ConfirmationDlg.h"
#include "dialogs/D531_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M070101_CopyGroup.h"
#include "model/M0701_If.h"
#include "model/M07_IfDefinitions.h"
#include "model/M09_Initial.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

namespace {

constexpr int kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836;

void CollectConditions(CM0500_StyleItem* node, std::vector<CM0503_If*>& out)
{
    if (CM0503_If* condition = node->AsIf())
        out.push_back(condition);
    for (CM0500_StyleItem* child : node->GetChildren())
        CollectConditions(child, out);
}

} // namespace

CV53_FormView::CV53_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V53, context, parent), m_ui(std::make_unique<Ui::V53_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    connect(m_ui->c1153, &QLineEdit::textEdited, this, [this] {
        SetModified(true);
        UpdateButtons();
    });
    connect(m_ui->c1154, &QRadioButton::clicked, this, [this] {
        if (m_nLogicalOperator != 0)
            m_nLogicalOperator = 0, SetModified(true);
        UpdateButtons();
    });
    connect(m_ui->c1023, &QRadioButton::clicked, this, [this] {
        if (m_nLogicalOperator != 1)
            m_nLogicalOperator = 1, SetModified(true);
        UpdateButtons();
    });
    connect(Grid(), &CGridCtrl::SelChange, this, &CV53_FormView::UpdateButtons);
    connect(Grid(), &CGridCtrl::DblClick, this, [this](int row, int) {
        if (row > 0 && FirstSelected() > 0)
            OnChange();
    });
    connect(m_ui->c1062, &QPushButton::clicked, this, &CV53_FormView::OnDelete);
    connect(m_ui->c1063, &QPushButton::clicked, this, &CV53_FormView::OnAdd);
    connect(m_ui->c1064, &QPushButton::clicked, this, &CV53_FormView::OnChange);
    connect(m_ui->c1065, &QPushButton::clicked, this, [this] {
        m_ui->c1065->setEnabled(false);
        Apply();
        UpdateButtons();
    });
    connect(m_ui->c1066, &QPushButton::clicked, this, &CV53_FormView::OnRevert);
    Load();
    Show();
    BuildGrid();
    SetModified(false);
    UpdateButtons();
}

CV53_FormView::~CV53_FormView() = default;

CGridCtrl* CV53_FormView::Grid() const { return m_ui->c1317; }

CM0503_If* CV53_FormView::Node() const
{
    CKSX* doc = Document();
    CM0500_StyleItem* item = doc != nullptr ? doc->m_pProcedureFlow->FindItem(NodeId()) : nullptr;
    return item != nullptr ? item->AsIf() : nullptr;
}

CM0701_If* CV53_FormView::Definition() const
{
    CM0503_If* node = Node();
    return node != nullptr ? node->GetLink() : nullptr;
}

void CV53_FormView::Load()
{
    m_aFields.clear();
    m_aCopiedRows.clear();
    CM0503_If* node = Node();
    CM0701_If* definition = Definition();
    m_strAcceptedName = node != nullptr ? node->m_strName : QString();
    m_nLogicalOperator = 0;
    if (definition == nullptr)
        return;
    const CM070101_Group& group = *definition->GetGroup();
    m_nLogicalOperator = group.GetLogicalOperator();
    for (int k = 0; k < group.GetFieldCount(); ++k)
        m_aFields.push_back(std::make_unique<CM07010101_Field>(definition->GetGroup(), *group.GetField(k), true));
}

void CV53_FormView::Show()
{
    m_ui->c1153->setText(m_strAcceptedName);
    (m_nLogicalOperator == 1 ? m_ui->c1023 : m_ui->c1154)->setChecked(true);
}

QString CV53_FormView::RowText(int row, const CM0200_FieldItem& field)
{
    const QString label = field.GetObject2Label();
    const bool withValue = label == CM0200_FieldItem::kLabelString || label == CM0200_FieldItem::kLabelCharSet ||
                           label == CM0200_FieldItem::kLabelNumber;
    const QString target = withValue ? field.GetObject2Value() + label : label;
    return QStringList{QString::number(row), field.GetName(), field.GetObject1(), target, field.GetRelationalOperator()}
        .join(u'\t');
}

void CV53_FormView::BuildGrid()
{
    CGridCtrl* grid = Grid();
    grid->SetRedraw(false);
    grid->SetSelectionMode(CGridCtrl::kSelectRows);
    grid->SetCols(5);
    grid->SetRows(1);
    grid->SetFixedCols(1);
    const QStringList titles = {"No", "列　名", "対　象", "比較先", "比較方法"};
    for (int c = 0; c < 5; ++c) {
        grid->SetCellAlignment(0, c, CGridCtrl::kCenter);
        grid->SetTextMatrix(0, c, titles[c]);
    }
    if (!RestoreGridWidths(*grid)) {
        // Before the first layout the viewport is small: no column narrower than a typical target text.
        const int each = qMax(grid->fontMetrics().horizontalAdvance(QStringLiteral("【特定文字列】0000")),
                              (grid->viewport()->width() - 20) / 4);
        grid->SetColWidth(0, grid->fontMetrics().horizontalAdvance(QStringLiteral("No.00")));
        for (int c = 1; c < 5; ++c)
            grid->SetColWidth(c, each);
    }
    for (size_t k = 0; k < m_aFields.size(); ++k)
        grid->AddItem(RowText(int(k) + 1, *m_aFields[k]));
    grid->SetRedraw(true);
    Renumber();
}

void CV53_FormView::SaveColumnWidths() { SaveGridWidths(*Grid(), 5); }

void CV53_FormView::Renumber()
{
    for (int r = 1; r < Grid()->GetRows(); ++r)
        Grid()->SetTextMatrix(r, 0, QString::number(r));
}

int CV53_FormView::FirstSelected() const
{
    const QList<int> rows = Grid()->GetSelectedRows();
    return rows.isEmpty() ? 0 : rows.first();
}

void CV53_FormView::UpdateButtons()
{
    const int selected = Grid()->GetSelectedRowCount();
    const int first = FirstSelected();
    m_ui->c1062->setEnabled(selected > 0 && first > 0);
    m_ui->c1063->setEnabled(selected <= 1);
    m_ui->c1064->setEnabled(selected == 1 && first > 0);
    m_ui->c1065->setEnabled(IsModified());
    m_ui->c1066->setEnabled(IsModified());
}

void CV53_FormView::InsertField(std::unique_ptr<CM07010101_Field> field)
{
    CGridCtrl* grid = Grid();
    const int first = FirstSelected();
    const int row = first > 0 ? first + 1 : grid->GetRows();
    grid->AddItem(RowText(row, *field), first > 0 ? row : -1);
    m_aFields.insert(m_aFields.begin() + (row - 1), std::move(field));
    if (first > 0)
        grid->SetIsSelected(first, false);
    grid->SetIsSelected(row, true);
    grid->SetRow(row);
    grid->ShowCell(row, 1);
    Renumber();
}

void CV53_FormView::OnAdd()
{
    m_ui->c1063->setEnabled(false);
    CD531_Dialog dlg(this, nullptr, *Document(), *Ini());
    if (CDialogRunner::Exec(dlg) == QDialog::Accepted) {
        InsertField(std::make_unique<CM07010101_Field>(Definition()->GetGroup(), dlg.Result()));
        SetModified(true);
    }
    UpdateButtons();
}

void CV53_FormView::OnChange()
{
    const int row = FirstSelected();
    if (row < 1 || row > int(m_aFields.size()))
        return;
    m_ui->c1064->setEnabled(false);
    CM07010101_Field& field = *m_aFields[size_t(row - 1)];
    const CM0200_FieldItem::Texts texts = field.GetTexts();
    CD531_Dialog dlg(this, &texts, *Document(), *Ini());
    if (CDialogRunner::Exec(dlg) == QDialog::Accepted) {
        field.SetFromDialog(dlg.Result());
        const QStringList cells = RowText(row, field).split(u'\t');
        for (int c = 1; c < 5; ++c)
            Grid()->SetTextMatrix(row, c, cells[c]);
        SetModified(true);
    }
    UpdateButtons();
}

void CV53_FormView::OnDelete()
{
    const QList<int> rows = Grid()->GetSelectedRows();
    if (rows.isEmpty() || rows.first() < 1)
        return;
    m_ui->c1062->setEnabled(false);
    int answer = 0;
    if (rows.size() < 2) {
        const CM07010101_Field& f = *m_aFields[size_t(rows.first() - 1)];
        answer = CMessageAlert(DialogParent(), 164, 163, MessageType::kYesNo,
                               f.GetName() + f.GetObject1() + f.GetObject2Label() + f.GetRelationalOperator())
                     .m_nResult;
    } else {
        answer = CMessageAlert(DialogParent(), 191, 163, MessageType::kYesNo, QString::number(rows.size())).m_nResult;
    }
    if (answer == MessageAnswer::kYes) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            m_aFields.erase(m_aFields.begin() + (*it - 1));
            Grid()->RemoveItem(*it);
        }
        Renumber();
        SetModified(true);
    }
    UpdateButtons();
}

QStringList CV53_FormView::KnownColumns() const
{
    CKSX* doc = Document();
    QStringList names{Ini()->GetSysFldReservedNameOutRecNo()};
    for (int k = 0; k < doc->m_pTextProcess->GetCount(); ++k)
        names.append(doc->m_pTextProcess->GetNewField(k)->GetName());
    for (const auto& order : doc->m_pFileProcess->m_pFldFormat->m_aOrder)
        if (order->m_nKSX > 0)
            names.append(order->GetName());
    return names;
}

int CV53_FormView::CheckBeforeApply()
{
    const auto fail = [this](int textId, int captionId, unsigned type, const QString& x = QString(),
                             const QString& y = QString()) {
        CMessageAlert(DialogParent(), textId, captionId, type, x, y);
        m_ui->c1153->setText(m_strAcceptedName);
        return 1;
    };
    const QStringList known = KnownColumns();
    for (const auto& field : m_aFields)
        if (!known.contains(field->GetName()))
            return fail(390, 389, MessageType::kWarning);
    const QString name = m_ui->c1153->text();
    CKSX* doc = Document();
    if (name.isEmpty())
        return fail(160, 159, MessageType::kError);
    const int limit = doc->m_pInitial->m_MaxLength.GetIfName();
    if (limit > 0 && name.size() > limit)
        return fail(161, 159, MessageType::kError, name, QString::number(limit));
    std::vector<CM0503_If*> conditions;
    CollectConditions(doc->m_pProcedureFlow.get(), conditions);
    const CM07_IfDefinitions& definitions = *doc->m_pIfDefinitions;
    for (int d = 0; d < definitions.GetIfCount(); ++d) {
        const CM0701_If* other = definitions.GetIf(d);
        if (other == Definition())
            continue;
        const auto first = std::find_if(conditions.begin(), conditions.end(),
                                        [other](const CM0503_If* c) { return c->GetLink() == other; });
        if (first != conditions.end() && (*first)->m_strName == name)
            return fail(162, 159, MessageType::kError, name);
    }
    if (name == QStringLiteral("無題") || name == QStringLiteral("無条件"))
        return fail(267, 159, MessageType::kError, name);
    m_strAcceptedName = name;
    return 0;
}

void CV53_FormView::ApplyToModel()
{
    CKSX* doc = Document();
    CM0701_If* definition = Definition();
    if (definition == nullptr)
        return;
    CM070101_Group::ViewValues values;
    values.m_nLogicalOperator = m_nLogicalOperator;
    for (const auto& field : m_aFields)
        values.m_aFields.push_back(std::make_unique<CM07010101_Field>(definition->GetGroup(), *field, true));
    definition->GetGroup()->SetFromView(values);
    std::vector<CM0503_If*> conditions;
    CollectConditions(doc->m_pProcedureFlow.get(), conditions);
    for (CM0503_If* condition : conditions)
        if (condition->GetLink() == definition)
            condition->SetFromView(m_strAcceptedName);
    if (doc->m_pUndoProcedureFlow)
        doc->m_pUndoProcedureFlow->Clear(); // an undo must never throw the applied edits away
    if (CMainFrame* frame = Frame())
        frame->GetTreeView()->RelabelDefinitionNodes(NodeId());
}

int CV53_FormView::ApplyIfModified(bool ask)
{
    if (!IsModified())
        return 0;
    CKSX* doc = Document();
    CM0916_ShowDialog* showDialog = doc != nullptr ? &doc->m_pInitial->m_ShowDialog : nullptr;
    if (ask && showDialog != nullptr && showDialog->GetConfirmation() == 1) {
        CConfirmationDlg dlg(DialogParent(), showDialog);
        const int answer = CDialogRunner::Exec(dlg);
        if (answer == CConfirmationDlg::kCancel)
            return 1;
        if (answer != CConfirmationDlg::kYes)
            return 0;
    }
    const int result = Apply() == 0 ? 0 : 1;
    UpdateButtons();
    return result;
}

void CV53_FormView::OnRevert()
{
    m_ui->c1066->setEnabled(false);
    if (AskRevert(199, 198)) {
        SaveColumnWidths();
        Load();
        Show();
        BuildGrid();
        SetModified(false);
    }
    UpdateButtons();
}

void CV53_FormView::OnCopy()
{
    m_aCopiedRows = Grid()->GetSelectedRows();
    CM070101_CopyGroup().Copy(m_aFields, m_aCopiedRows);
}

void CV53_FormView::OnPaste()
{
    CM070101_CopyGroup copy;
    if (copy.Paste() != 0)
        return;
    CGridCtrl* grid = Grid();
    grid->SetRedraw(false);
    for (int k = 0; k + 1 < m_aCopiedRows.size(); ++k)
        grid->SetIsSelected(m_aCopiedRows[k], false); // a row deleted since the copy is skipped
    CM070101_Group::FieldList pasted;
    copy.AppendCopies(pasted, Definition()->GetGroup(), KnownColumns()); // 390 once for emptied names
    for (auto& field : pasted)
        InsertField(std::move(field));
    grid->SetRedraw(true);
    SetModified(true);
    UpdateButtons();
}

bool CV53_FormView::HandlesCommand(int id) const { return id == kCut || id == kCopy || id == kPaste || id == kDelete; }

bool CV53_FormView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    const bool inName = m_ui->c1153->hasFocus();
    switch (id) {
    case kCut:
        return inName;
    case kPaste:
        return true;
    default: // copy and delete
        return inName || (Grid()->GetSelectedRowCount() > 0 && FirstSelected() > 0);
    }
}

void CV53_FormView::OnCommand(int id)
{
    QLineEdit* name = m_ui->c1153;
    const bool inName = name->hasFocus();
    if (inName) {
        if (id == kCut)
            name->cut();
        else if (id == kCopy)
            name->copy();
        else if (id == kPaste)
            name->paste();
        else if (id == kDelete)
            name->del();
        if (id != kCopy) {
            SetModified(true);
            UpdateButtons();
        }
        return;
    }
    if (id == kCopy)
        OnCopy();
    else if (id == kPaste)
        OnPaste();
    else if (id == kDelete && m_ui->c1062->isEnabled())
        m_ui->c1062->click();
}
