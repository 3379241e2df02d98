#pragma once
// The palette's page "加工列": the processed columns of the style sheet in stored order.
#include <QWidget>
#include <memory>

namespace Ui {
class D5212_Page;
}
class CD521_Dialog;
class CListBoxExt;

class CD5212_Page : public QWidget {
    Q_OBJECT
public:
    explicit CD5212_Page(CD521_Dialog* palette);
    ~CD5212_Page() override;

    // Refills the list from the frame's document; the chosen name is cleared.
    void RefreshList();
    QString ChosenName() const { return m_strChosen; }
    CListBoxExt* List() const;

private:
    std::unique_ptr<Ui::D5212_Page> m_ui;
    CD521_Dialog* m_pPalette;
    QString m_strChosen;
};
