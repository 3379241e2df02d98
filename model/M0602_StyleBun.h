#pragma once
// One style definition: an id that statement nodes refer to and the statement text, tagged text
// in which column tags stand for record values. Line breaks are single CR characters in memory.
#include "model/M00_KSXElement.h"
#include "model/M0602_UndoStyleBun.h"

#include <QString>
#include <functional>
#include <memory>

class CM06_StyleDefinitions;
class CM0200_FieldRenamer;

class CM0602_StyleBun : public CM00_KSXElement {
public:
    CM0602_StyleBun(CM06_StyleDefinitions* owner, int id);
    CM0602_StyleBun(CM06_StyleDefinitions* owner, const CM0602_StyleBun& source, int id);
    CM0602_StyleBun(const CM0602_StyleBun&) = delete;
    CM0602_StyleBun& operator=(const CM0602_StyleBun&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    int GetId() const { return m_nContents; }
    const QString& GetText() const { return m_strText; }
    void SetText(const QString& text) { m_strText = text; }
    // The statement view's text, in stored form.
    void SetFromView(const QString& text) { m_strText = text; }

    // Whether some column tag of the text names the column.
    bool HasField(const QString& column) const;
    // Renames the column in every column tag of the text.
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);
    // Calls visit with the position and length of the name in every column tag, in order. A
    // stray end text before a start text is skipped, so no later tag is missed.
    static void ForEachTag(const QString& text, const QString& start, const QString& end,
                           const std::function<bool(qsizetype at, qsizetype length)>& visit);

    // Editor states around a find-and-replace. The Create calls change nothing when the state
    // exists already: the first capture since the last delete stays in force.
    void CreateUndoFromText(bool before);
    CM0602_UndoStyleBun* CreateUndoStyleBun(const CM0602_UndoStyleBun::ViewState& view, bool before);
    void DeleteUndoStyleBun();
    // Puts the chosen state's text in force, once.
    void SwitchUndoStyleBun(bool before);
    CM0602_UndoStyleBun* GetUndo(bool before) const { return before ? m_pBefore.get() : m_pAfter.get(); }
    bool IsBeforeShown() const { return m_bBeforeShown; }

    CM06_StyleDefinitions* m_pParent;

private:
    friend class CM06_StyleDefinitions; // assigns ids
    bool* ModifiedFlag() const;

    int m_nContents;
    QString m_strText;
    std::unique_ptr<CM0602_UndoStyleBun> m_pBefore;
    std::unique_ptr<CM0602_UndoStyleBun> m_pAfter;
    bool m_bBeforeShown = false;
};
