#pragma once
// The palette's page "加工列": the processed columns of the style sheet in stored order.
#include "dialogs/PalettePage.h"

#include <memory>

namespace Ui {
class D5212_Page;
}

class CD5212_Page : public CPalettePage {
    Q_OBJECT
public:
    explicit CD5212_Page(CD521_Dialog* palette);
    ~CD5212_Page() override;

    CListBoxExt* List() const override;

protected:
    QStringList Names(const CKSX* document, const CZWTINI* ini) const override;

private:
    std::unique_ptr<Ui::D5212_Page> m_ui;
};
