#pragma once
// "文字抽出": the range between the N-th start mark and the M-th end mark, then a cut of a number
// of characters from a position. A part that is switched on needs numbers of 1 or more and a
// mark of at least one character; a part switched off is never judged and keeps its values.
// Number fields are read as their leading integer (full-width digits too).
#include "model/M040202_StringSelection.h"

#include <QWidget>
#include <memory>

namespace Ui {
class D212_Page;
}

class CD212_Page : public QWidget {
    Q_OBJECT
public:
    explicit CD212_Page(QWidget* parent = nullptr);
    ~CD212_Page() override;

    void SetFromElement(const CStringSelectionValues& values);
    const CStringSelectionValues& GetValues() const { return m_values; }
    static bool IsInvalid(const CStringSelectionValues& values);
    bool IsInvalid() const { return IsInvalid(m_values); }
    // False after message 241 when the settings are invalid.
    bool CanLeave();
    // The leading decimal value of a field's text; 0 when it does not begin with a number.
    static int LeadingNumber(const QString& text);

private:
    void Fill();
    void UpdateControls();

    std::unique_ptr<Ui::D212_Page> m_ui;
    CStringSelectionValues m_values;
};
