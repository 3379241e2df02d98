#pragma once
// Element "check_up": the output data check sheet (carried, not read back).
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0914_CheckUp : public CM09_PathElement {
public:
    explicit CM0914_CheckUp(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetCheckUpFName()) {}
};
