#pragma once
// The turn of this account's runs at the layout application. A run's layout step (the check for
// open documents and the control script after it, a section list, a quit) is one turn: the
// kernel lock on CPtkAutomationClient::TurnLockPath(), held until the step ends and given back by
// the system however the process ends. So a run never meets the PT-K7 of another run's step, nor
// a document that step has open in it.
//   - While another process holds the turn, Take() waits. The log says for which process (or
//     that another program holds it); a progress window stays current and its キャンセル ends the
//     wait (kCancelled); interactively without one, a progress window is shown for the wait.
//     A terminating signal ends the wait as it ends the run.
//   - Takes nest within one process (a section list inside a step): only the outermost one locks,
//     and the turn goes back when it ends. Layout steps run on one thread.
//   - A turn that cannot be taken at all is named with the reason (the lock file cannot be made:
//     message 9707 with the system's reason; something else stands at its name: 9708; the account
//     has no runtime folder: 9709 with each folder that cannot serve and why), and Take() fails.
//   - EndStep() gives the turn back as soon as the layout application's part of a step is over,
//     also where a caller still holds a take around it: no box is ever shown in a turn, so no
//     box left open (a desk left for the night) keeps the account's other runs waiting. Takes
//     made before it give nothing back afterwards; a later Take() waits for the turn anew.
#include <QString>

class CK7Turn {
public:
    enum Result { kTaken = 0, kFailed = 1, kCancelled = 2 };

    CK7Turn() = default;
    ~CK7Turn();
    CK7Turn(const CK7Turn&) = delete;
    CK7Turn& operator=(const CK7Turn&) = delete;

    Result Take();
    // Gives the turn back (also done by the destructor).
    void Give();
    bool IsTaken() const;
    // The layout application's part of this process's step is over: the turn goes back now,
    // whichever takes are open.
    static void EndStep();

private:
    Result Wait();

    bool m_bTaken = false;
    unsigned m_step = 0;
};
