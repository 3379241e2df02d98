#pragma once
// The detail dialog of one comparison of a flow condition: the row-extraction dialog plus the
// processed columns, the output record number and its last line.
#include "dialogs/D311_Dialog.h"

class CD531_Dialog : public CD311_Dialog {
    Q_OBJECT
public:
    CD531_Dialog(QWidget* parent, const CM0200_FieldItem::Texts* item, const CKSX& document, const CZWTINI& ini);

private:
    static CD311_ChoiceModel::Columns FlowColumns(const CKSX& document, const CZWTINI& ini);
};
