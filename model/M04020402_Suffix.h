#pragma once
// The text put after a processed column's value: element "suffix".
#include "model/M04020400_Word.h"

class CM04020402_Suffix : public CM04020400_Word {
public:
    using CM04020400_Word::CM04020400_Word;
};
