#pragma once
// Element "log": the trace log pattern (carried, not read back).
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0911_Log : public CM09_PathElement {
public:
    explicit CM0911_Log(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetLogFName()) {}
};
