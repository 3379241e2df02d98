#pragma once
// The keys of the sort form view, in the view's order, that the section takes over when the
// view commits. The view holds this struct.
#include "model/M0301_Field.h"

#include <memory>
#include <vector>

struct CSortViewValues {
    std::vector<std::unique_ptr<CM0301_Field>> keys;
};
