#pragma once
// Where nodes read from XML are registered: the flow itself, or a paste's own lists until the
// navigation tree adopts them. Registering hands over ownership.
#include <memory>

class CM0501_StyleBun;
class CM0502_Branch;
class CM0503_If;

class CM0500_NodeRegistry {
public:
    virtual ~CM0500_NodeRegistry() = default;
    virtual CM0501_StyleBun* AddStyleBun(std::unique_ptr<CM0501_StyleBun> node) = 0;
    virtual CM0502_Branch* AddBranch(std::unique_ptr<CM0502_Branch> node) = 0;
    virtual CM0503_If* AddIf(std::unique_ptr<CM0503_If> node) = 0;
};
