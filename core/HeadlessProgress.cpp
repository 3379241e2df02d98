/*
 * Counts pumps, runs the hook, then cancels at the chosen pump.
 */
#include "core/HeadlessProgress.h"

void CHeadlessProgress::Pump()
{
    ++m_nPumps;
    if (m_act)
        m_act(*this);
    if (m_nCancelAt > 0 && m_nPumps == m_nCancelAt)
        Cancel();
}
