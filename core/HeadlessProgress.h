#pragma once
// A progress window that shows nothing: used where no display is wanted (tests, and whenever
// a service gives no real window). Tests can have the user "press Cancel" at a given pump.
#include "core/ProgressWindow.h"

#include <functional>

class CHeadlessProgress : public CProgressWindow {
public:
    using CProgressWindow::CProgressWindow;
    // The n-th call of Pump (from 1) sets the cancel flag; 0 never.
    void CancelAtPump(int n) { m_nCancelAt = n; }
    // `act` runs at every call of Pump with this window (a test looks at what the work says).
    void ActAtPump(std::function<void(const CProgressWindow&)> act) { m_act = std::move(act); }
    int Pumps() const { return m_nPumps; }
    void Pump() override;

private:
    std::function<void(const CProgressWindow&)> m_act;
    int m_nCancelAt = 0;
    int m_nPumps = 0;
};
