#pragma once
// The detail dialog of one row-extraction condition: column, target, comparison object, value
// and method, as CD311_ChoiceModel cascades them. It never changes the item: after OK the caller
// takes Result() (CM0201_Field::SetFromDialog). A malformed character set shows message 338 and
// keeps the dialog open with the value kept.
#include "dialogs/D311_ChoiceModel.h"

#include <QDialog>
#include <memory>

namespace Ui {
class D311_Dialog;
}
class CKSX;
class CZWTINI;

class CD311_Dialog : public QDialog {
    Q_OBJECT
public:
    // `item` null: a new condition.
    CD311_Dialog(QWidget* parent, const CM0200_FieldItem::Texts* item, const CKSX& document, const CZWTINI& ini);
    ~CD311_Dialog() override;

    const CM0200_FieldItem::Texts& Result() const { return m_model->Result(); }
    const CD311_ChoiceModel& Model() const { return *m_model; }

    // The used columns in use order (sorted on the order, so a gap does not end the list).
    static QStringList BuildColumnOrder(const CKSX& document);

    void accept() override;

protected:
    CD311_Dialog(QWidget* parent, const CM0200_FieldItem::Texts* item, CD311_ChoiceModel::Columns columns);

private:
    void Fill();
    void UpdateControls();

    std::unique_ptr<Ui::D311_Dialog> m_ui;
    std::unique_ptr<CD311_ChoiceModel> m_model;
};
