#pragma once
// The style definitions section ("style_definitions"): the statement texts that statement nodes
// of the procedure flow refer to by id, the copy suffix and the editor's wrap setting. Ids read
// from a file are kept as they stand; DeleteUnusedStyleBun renumbers the list 1..n.
#include "model/M00_KSXElement.h"
#include "model/M0601_Copy.h"
#include "model/M0602_StyleBun.h"

#include <memory>
#include <vector>

class CKSX;
class CM05_ProcedureFlow;
class CM0200_FieldRenamer;
class CXmlElement;

class CM06_StyleDefinitions : public CM00_KSXElement {
public:
    explicit CM06_StyleDefinitions(CKSX* owner = nullptr);
    CM06_StyleDefinitions(const CM06_StyleDefinitions&) = delete;
    CM06_StyleDefinitions& operator=(const CM06_StyleDefinitions&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Back to a fresh section: wrap on, a new copy rule, no definitions.
    void Reset();
    void Clear();

    // Appends a new definition under GetNewId(), with the source's text or empty.
    CM0602_StyleBun* CreateStyleBun(const CM0602_StyleBun* source = nullptr);
    // Appends a definition made elsewhere (a paste); an id below 1 or taken becomes GetNewId().
    CM0602_StyleBun* AddStyleBun(std::unique_ptr<CM0602_StyleBun> definition);
    // The last definition's id + 1; when that is taken, the highest id + 1; 1 for an empty list.
    int GetNewId() const;
    // Deletes the definitions no statement node of the flow points to and renumbers the rest
    // 1..n in list order. The flow then copies the new ids into its nodes (UpdateLinkIds).
    void DeleteUnusedStyleBun(const CM05_ProcedureFlow& flow);

    bool IsFieldUsed(const QString& column) const;
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);
    // The texts around a column name in a column tag, from the initial section's template.
    QString GetTagStart() const;
    QString GetTagEnd() const;

    void CreateUndoStyleBun(bool before);
    void DeleteUndoStyleBun();
    void SwitchUndoStyleBun(bool before);

    // The comment written before the definition: the first statement node that uses it.
    QString GetUserComment(const CM0602_StyleBun& definition) const;

    int GetStyleBunCount() const { return int(m_aStyleBun.size()); }
    CM0602_StyleBun* GetStyleBun(int index) const { return m_aStyleBun.at(size_t(index)).get(); }
    // The first definition with this id, or null.
    CM0602_StyleBun* FindStyleBun(int id) const;

    CKSX* m_pParent;
    // The statement view's word-wrap choice ("return_right").
    void SetFromView(short returnRight) { m_nReturnRight = returnRight; }
    short m_nReturnRight = 1;
    std::unique_ptr<CM0601_Copy> m_pCopy;

private:
    std::vector<std::unique_ptr<CM0602_StyleBun>> m_aStyleBun;
};
