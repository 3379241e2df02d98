#pragma once
// The start of a processed column's character range: element "from".
#include "model/M04020200_Mark.h"

class CM04020201_From : public CM04020200_Mark {
public:
    using CM04020200_Mark::CM04020200_Mark;
};
