#pragma once
// The palette's page "入力列": the DB columns the style sheet uses, in their stored order (a column
// with use order 0 is left out), then the five pseudo-columns of the settings.
#include "dialogs/PalettePage.h"

#include <memory>

namespace Ui {
class D5211_Page;
}

class CD5211_Page : public CPalettePage {
    Q_OBJECT
public:
    explicit CD5211_Page(CD521_Dialog* palette);
    ~CD5211_Page() override;

    CListBoxExt* List() const override;

protected:
    QStringList Names(const CKSX* document, const CZWTINI* ini) const override;

private:
    std::unique_ptr<Ui::D5211_Page> m_ui;
};
