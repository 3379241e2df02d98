#pragma once
// The palette's page "入力列": the DB columns the style sheet uses, by use order (a column with
// use order 0 is left out), then the five pseudo-columns of the settings.
#include <QWidget>
#include <memory>

namespace Ui {
class D5211_Page;
}
class CD521_Dialog;
class CListBoxExt;

class CD5211_Page : public QWidget {
    Q_OBJECT
public:
    explicit CD5211_Page(CD521_Dialog* palette);
    ~CD5211_Page() override;

    // Refills the list from the frame's document; the chosen name is cleared.
    void RefreshList();
    QString ChosenName() const { return m_strChosen; }
    CListBoxExt* List() const;

private:
    std::unique_ptr<Ui::D5211_Page> m_ui;
    CD521_Dialog* m_pPalette;
    QString m_strChosen;
};
