#pragma once
// "文字の付加": the text put before and after a processed column's value, each with its flag for
// an empty value. A flag's check box is enabled only while its text is not empty; disabled, it
// keeps its state and its flag still counts. The editing commands act on the focused editor.
#include "model/M040204_AdditionalWord.h"

#include <QWidget>
#include <memory>

namespace Ui {
class D214_Page;
}
class CEditCommands;
class CStyleEditCtrlEx;

class CD214_Page : public QWidget {
    Q_OBJECT
public:
    explicit CD214_Page(QWidget* parent = nullptr);
    ~CD214_Page() override;

    void SetFromElement(const CAdditionalWordValues& values);
    const CAdditionalWordValues& GetValues() const { return m_values; }
    CEditCommands& Commands() { return *m_pCommands; }

private:
    CStyleEditCtrlEx* FocusedEditor() const;
    void UpdateChecks();

    std::unique_ptr<Ui::D214_Page> m_ui;
    CEditCommands* m_pCommands;
    CAdditionalWordValues m_values; // CR LF line breaks
};
