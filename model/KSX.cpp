#include "model/KSX.h"

#include <QFileInfo>

CKSX::CKSX(const QString& path) : m_strPathName(path) {}
CKSX::~CKSX() = default;

int CKSX::Open() { return QFileInfo::exists(m_strPathName) ? kOpened : kFailed; }
int CKSX::Save(const QString&) { return 1; }
