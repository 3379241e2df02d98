#pragma once
// Copies a node of the procedure flow, with every statement and condition definition its
// subtree uses, to the clipboard as XML text (private format 515), and pastes such text back
// as new nodes and definitions. One object serves one copy or one paste.
//
// A paste builds everything in this object's own lists: the flow and the definition sets stay
// untouched until Adopt hands the objects over. Until then the pasted top nodes hang in the
// paste parent's children only after a successful paste; an object destroyed without Adopt
// takes them out again and deletes everything it built, so a failed or refused paste leaves
// the flow as it was.
#include "model/M00_KSXElement.h"
#include "model/M0500_NodeRegistry.h"

#include <memory>
#include <vector>

class CM0500_StyleItem;
class CM0501_StyleBun;
class CM0502_Branch;
class CM0503_If;
class CM05_ProcedureFlow;
class CM0602_StyleBun;
class CM06_StyleDefinitions;
class CM0701_If;
class CM07_IfDefinitions;
class CXmlElement;

class CM05_CopyProcedureFlow : public CM00_KSXElement, public CM0500_NodeRegistry {
public:
    CM05_CopyProcedureFlow(CM05_ProcedureFlow* flow, CM06_StyleDefinitions* styleDefinitions,
                           CM07_IfDefinitions* ifDefinitions);
    ~CM05_CopyProcedureFlow() override;
    CM05_CopyProcedureFlow(const CM05_CopyProcedureFlow&) = delete;
    CM05_CopyProcedureFlow& operator=(const CM05_CopyProcedureFlow&) = delete;

    // Puts the node (the flow root: all its top nodes) with its definitions on the clipboard.
    // 0, or 1 and nothing put on the clipboard.
    int Copy(CM0500_StyleItem* node);
    // The clipboard text for the node; empty on failure.
    QString BuildCopyText(CM0500_StyleItem* node);

    // Reads the clipboard's flow text as new nodes after the target (the flow root: at the
    // front of the flow). 0, or 1 with nothing changed. A pasted node whose definition is not in
    // the text is dropped with its subtree.
    int Paste(CM0500_StyleItem* target);
    // The same from a given text (the clipboard's, or a test's).
    int PasteText(const QString& text, CM0500_StyleItem* target);

    // Hands the pasted nodes to the flow and the pasted definitions to the definition sets,
    // gives copied own nodes unique names and refreshes the nodes' ids. A pasted shortcut
    // whose document has an own node of the same name and content becomes that node's
    // shortcut; the definitions nobody uses then go with the next DeleteUnused clean-up. Only after a
    // successful paste; afterwards this object owns nothing.
    void Adopt();
    // Marks the paste as refused: destruction takes the top nodes out and deletes everything.
    void Refuse() { m_bOwning = 1; }
    bool IsOwning() const { return m_bOwning != 0; }

    // Registration target while the pasted elements are read.
    CM0501_StyleBun* AddStyleBun(std::unique_ptr<CM0501_StyleBun> node) override;
    CM0502_Branch* AddBranch(std::unique_ptr<CM0502_Branch> node) override;
    CM0503_If* AddIf(std::unique_ptr<CM0503_If> node) override;

    // What a paste built (or a copy collected), in reading order; owned by this object until
    // Adopt.
    std::vector<CM0501_StyleBun*> GetStyleBunList() const;
    std::vector<CM0502_Branch*> GetBranchList() const;
    std::vector<CM0503_If*> GetIfList() const;
    const std::vector<CM0602_StyleBun*>& GetStyleBunDefinitions() const { return m_aStyleBunDef; }
    const std::vector<CM0701_If*>& GetIfDefinitions() const { return m_aIfDef; }
    const std::vector<CM0500_StyleItem*>& GetTopNodes() const { return m_aTopNodes; }

    CM0500_StyleItem* m_pCopiedNode = nullptr;
    CM05_ProcedureFlow* m_pFlow;
    CM06_StyleDefinitions* m_pStyleDefinitions;
    CM07_IfDefinitions* m_pIfDefinitions;

private:
    void Collect(CM0500_StyleItem* node);
    int WriteNode(const CM0500_StyleItem& node, CXmlElement& parent) const;
    int ReadDefinitions(const CXmlElement& root);
    int ReadItems(const CXmlElement& node, CM0500_StyleItem* pasteParent);
    void Bind();
    void DropUnbound();
    void DropSubtree(CM0500_StyleItem* node);
    void Renumber();
    void Discard();

    std::vector<std::unique_ptr<CM0501_StyleBun>> m_aStyleBun;
    std::vector<std::unique_ptr<CM0502_Branch>> m_aBranch;
    std::vector<std::unique_ptr<CM0503_If>> m_aIf;
    // Copy collects the document's definitions (not owned); Paste reads its own (owned below).
    std::vector<CM0602_StyleBun*> m_aStyleBunDef;
    std::vector<CM0701_If*> m_aIfDef;
    std::vector<std::unique_ptr<CM0602_StyleBun>> m_aOwnedStyleBunDef;
    std::vector<std::unique_ptr<CM0701_If>> m_aOwnedIfDef;
    std::vector<CM0500_StyleItem*> m_aTopNodes;
    char m_bOwning = 0;
};
