#pragma once
// Element "frequency_table": the character-count distribution file of the sample creation.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0902_FrequencyTable : public CM09_PathElement {
public:
    explicit CM0902_FrequencyTable(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetFrequencyTableFName()) {}
};
