#pragma once
// Element "preview_text": the tagged text of the preview (carried, not read back).
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0910_PreviewText : public CM09_PathElement {
public:
    explicit CM0910_PreviewText(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetPreviewTextFName()) {}
};
