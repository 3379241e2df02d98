#pragma once
// "ZWT:EXCEL シート選択": the sheets of a workbook in workbook order, the first selected. A
// workbook without a readable sheet gets message 168 and the dialog ends with 2 as soon as it is
// shown. OK (選択) ends with 1 and GetSheetName() is the chosen sheet; Cancel, Esc and the close
// box end with 2 and leave it empty.
#include <QDialog>
#include <memory>

namespace Ui {
class D111_Dialog;
}

class CD111_Dialog : public QDialog {
    Q_OBJECT
public:
    CD111_Dialog(QWidget* parent, const QString& bookPath);
    ~CD111_Dialog() override;

    QString GetSheetName() const { return m_strSheetName; }

    void accept() override;
    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::D111_Dialog> m_ui;
    QString m_strBookPath;
    QString m_strSheetName;
    bool m_bNoSheets = false;
};
