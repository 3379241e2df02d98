#pragma once
// The end of a processed column's character range: element "to".
#include "model/M04020200_Mark.h"

class CM04020202_To : public CM04020200_Mark {
public:
    using CM04020200_Mark::CM04020200_Mark;
};
