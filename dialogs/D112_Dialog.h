#pragma once
// "ZWT:KSX用列設定": which columns the style sheet uses and in which order. It works on copies of
// the caller's lists of definitions (which it does not own); after OK the caller takes
// GetAvailable() and GetUsed() back, after Cancel nothing changed. A column the batch run's output
// table holds (SetOutputTableColumns) leaves it when it goes out of use, so OK names such columns
// first and closes only on Yes; on No the dialog stays open as it was.
#include "dialogs/ColumnUseDialog.h"

#include <QStringList>
#include <memory>

namespace Ui {
class D112_Dialog;
}

class CD112_Dialog : public CColumnUseDialog {
    Q_OBJECT
public:
    CD112_Dialog(QWidget* parent, const CColumnUseLists::List& all, const CColumnUseLists::List& available,
                 const CColumnUseLists::List& used);
    ~CD112_Dialog() override;

    const CColumnUseLists::List& GetAvailable() const { return Lists().Left(); }
    const CColumnUseLists::List& GetUsed() const { return Lists().Right(); }
    // The names of the columns that the output table would lose with their use (none by default).
    void SetOutputTableColumns(const QStringList& names) { m_aTableColumns = names; }

private:
    void OnOk();

    std::unique_ptr<Ui::D112_Dialog> m_ui;
    CColumnUseLists::List m_aUsedAtStart;
    QStringList m_aTableColumns;
};
