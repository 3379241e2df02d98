#pragma once
// Answers whether a condition definition is in use: some condition node of the procedure flow,
// owner or shortcut, is bound to it. The procedure flow implements it.
class CM0701_If;

class CM07_IfUsage {
public:
    virtual ~CM07_IfUsage() = default;
    virtual bool IsIfUsed(const CM0701_If& definition) const = 0;
};
