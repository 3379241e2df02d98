#pragma once
// What the find-and-replace engine needs of the main window: the statement view being shown
// and the navigation tree's selection, by node id. The frame implements it.
class CStyleBunViewAccess;

class CFindReplaceHost {
public:
    virtual ~CFindReplaceHost() = default;

    // The style-statement view while it is the shown form view, else null. Selecting another
    // node replaces the view: ask again after SelectNode.
    virtual CStyleBunViewAccess* GetStyleBunView() = 0;
    // The item id of the node selected in the tree (0 when none).
    virtual int GetSelectedNodeId() const = 0;
    // Selects the node in the tree at once, so that its view is shown when the call returns.
    virtual void SelectNode(int nodeId) = 0;
};
