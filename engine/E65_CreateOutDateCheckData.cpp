#include "engine/E65_CreateOutDateCheckData.h"

// Placeholder until the check sheet lands.
CE65_CreateOutDateCheckData::CE65_CreateOutDateCheckData(CM010101_DBRecord* record) : m_pRecord(record) {}

CE65_CreateOutDateCheckData::~CE65_CreateOutDateCheckData() = default;

void CE65_CreateOutDateCheckData::AddFieldStyle(const QString&, const QString&) {}

int CE65_CreateOutDateCheckData::GetFieldCount(const QString&) const { return 0; }

QString CE65_CreateOutDateCheckData::GetFieldStyles(const QString&) const { return {}; }
