#pragma once
// Element "rtg": the result log of the parameter-file conversion.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0912_RTG : public CM09_PathElement {
public:
    explicit CM0912_RTG(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetRtgFName()) {}
};
