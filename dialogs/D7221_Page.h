#pragma once
// "外部ソフト": the layout application, chosen from the settings' list, and its related programs.
// The page works on its own copy of the style sheet's record until the dialog's OK. While nothing
// is chosen (the list is empty, or does not hold the style sheet's application) a note says that
// OK keeps the layout application and takes the other settings.
#include "model/M0909_LayoutSoft.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class D7221_Page;
}
class CZWTINI;

class CD7221_Page : public QWidget {
    Q_OBJECT
public:
    CD7221_Page(const CM0909_LayoutSoft& record, const CZWTINI& ini, QWidget* parent = nullptr);
    ~CD7221_Page() override;

    // The record as chosen (name empty while no application is chosen).
    const CM0909_LayoutSoft& Record() const { return m_record; }
    // Entry j of the settings' list (-1: none) becomes the record.
    void Choose(int j);
    // Starts the related program of the selected name; 0 when started.
    int OnRun();
    // Tests: what starts a program (with no arguments); 0 when started.
    void SetProgramStarter(std::function<int(const QString&)> starter) { m_starter = std::move(starter); }

signals:
    void Changed();

private:
    void FillRelated();
    void UpdateRunButton();

    std::unique_ptr<Ui::D7221_Page> m_ui;
    const CZWTINI& m_ini;
    CM0909_LayoutSoft m_record;
    std::function<int(const QString&)> m_starter;
};
