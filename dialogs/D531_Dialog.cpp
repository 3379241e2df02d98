/*
 * Reuses the whole of CD311_Dialog for flow conditions; it differs only in the window title and in
 * the columns given to the choice model.
 */
#include "dialogs/D531_Dialog.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"

CD531_Dialog::CD531_Dialog(QWidget* parent, const CM0200_FieldItem::Texts* item, const CKSX& document,
                           const CZWTINI& ini)
    : CD311_Dialog(parent, item, FlowColumns(document, ini))
{
    setWindowTitle(QStringLiteral("ZWT:条件詳細設定"));
}

// Static because it runs before the base class is constructed. The document's text process, file
// process and column format must exist, as they are used without a null test.
CD311_ChoiceModel::Columns CD531_Dialog::FlowColumns(const CKSX& document, const CZWTINI& ini)
{
    CD311_ChoiceModel::Columns columns;
    columns.reservedName = ini.GetSysFldReservedNameOutRecNo();
    for (int k = 0; k < document.m_pTextProcess->GetCount(); ++k)
        columns.processed.append(document.m_pTextProcess->GetNewField(k)->GetName());
    columns.used = BuildColumnOrder(document);
    for (const auto& order : document.m_pFileProcess->m_pFldFormat->m_aOrder)
        columns.all.append(order->GetName());
    columns.flowCondition = true;
    return columns;
}
