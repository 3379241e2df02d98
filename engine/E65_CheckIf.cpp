#include "engine/E65_CheckIf.h"

// Placeholder until condition evaluation lands: no condition holds.
CE65_CheckIf::CE65_CheckIf(CE62_SelectRecord*, CM02_RecordSelection*, int recNo, int lastRecNo)
    : m_nRecNo(recNo), m_nLastRecNo(lastRecNo)
{
}

CE65_CheckIf::CE65_CheckIf(CE65_StyleProc*, CM0701_If*) {}

CE65_CheckIf::~CE65_CheckIf() = default;

bool CE65_CheckIf::CheckAnd() { return false; }
bool CE65_CheckIf::CheckOr() { return false; }
