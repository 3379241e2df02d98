#pragma once
// Something a command can reach: the tree, the shown form view, the frame, the application.
// The router asks each target on the route in turn; the first that handles the id gets it.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // True when this target has a handler for the command (enabled or not).
    virtual bool HandlesCommand(int id) const = 0;
    // Asked only of the target that handles the id; `checked` starts false.
    virtual bool IsCommandEnabled(int id, bool& checked) const
    {
        (void)id;
        (void)checked;
        return true;
    }
    virtual void OnCommand(int id) = 0;
};
