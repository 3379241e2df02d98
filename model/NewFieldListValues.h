#pragma once
// The processed columns of a view, in the view's order, that the section takes over when the
// processed-column view or the style-statement view commits. The view holds this struct.
#include "model/M0402_NewField.h"

#include <memory>
#include <vector>

struct CNewFieldListValues {
    std::vector<std::unique_ptr<CM0402_NewField>> fields;
};
