#pragma once
// The text put before a processed column's value: element "prefix".
#include "model/M04020400_Word.h"

class CM04020401_Prefix : public CM04020400_Word {
public:
    using CM04020400_Word::CM04020400_Word;
};
