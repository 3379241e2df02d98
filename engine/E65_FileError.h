#pragma once
// The class library's file-error box of the engines' writers: the path and the system's reason.
// It is shown also in automatic mode, where its text goes to standard error, the log and the
// status file.
#include "core/MessageAlert.h"

#include <QString>

inline void E65_ShowFileError(const QString& path, const QString& detail) { CMessageAlert::ShowFileError(path, detail); }
