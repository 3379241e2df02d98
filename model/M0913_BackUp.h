#pragma once
// Element "back_up": the result log of the file collection (carried, not read back).
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0913_BackUp : public CM09_PathElement {
public:
    explicit CM0913_BackUp(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetBackUpFName()) {}
};
