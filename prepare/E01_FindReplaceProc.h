#pragma once
// Find and replace in the style statements of the procedure flow, for the replace dialog.
//
// A find text in stored form that holds no column reference never matches inside a field tag
// (an occurrence that starts or ends strictly inside a tag is passed over; one that encloses a
// whole tag is not inside); one that holds a reference matches anywhere. The single-step find
// and replace in the statement editor never take a selection that starts or ends inside a
// reference either, so they change what replace-all changes. The earliest match over
// the pairs wins, the lower pair on a tie. A replacement is never searched again. Comparisons
// are exact, by UTF-16 code unit. Pairs with an empty find text take no part: with none left,
// nothing is found and nothing is replaced.
//
// The engine reaches the statement view and the tree only through CFindReplaceHost, and names
// nodes by id: each command rebuilds its statement list, so flow edits between commands are seen.
#include "prepare/FindReplaceSettings.h"

#include <QString>
#include <vector>

class CFindReplaceHost;
class CStyleBunViewAccess;
class CM05_ProcedureFlow;
class CM06_StyleDefinitions;
class CM0501_StyleBun;
class CM0602_StyleBun;

class CE01_FindReplaceProc {
public:
    CE01_FindReplaceProc(CFindReplaceHost* host, CM05_ProcedureFlow* flow, CM06_StyleDefinitions* definitions,
                         const CFindReplaceSettings& settings);
    virtual ~CE01_FindReplaceProc() = default;

    // 0 when a match is selected (also when the statement view refuses to be left), 1 when none.
    int ExecFind();
    // Replaces the selection when it is a find text, then finds the next match; its result.
    int ExecReplace();
    // 0 after replacing (GetReplaceCount() tells how many; also 0 with nothing replaced when the
    // view refuses to be left), 1 when nothing in the range matched.
    int ExecReplaceAll();
    int GetReplaceCount() const { return m_nReplaceCount; }

    // The text functions, on stored-form text.
    struct Match {
        qsizetype at = -1;
        int pair = -1;
    };
    Match FindInStatement(const QString& text, qsizetype from) const;
    bool ContainsMatch(const QString& text) const { return FindInStatement(text, 0).at >= 0; }
    // Replaces every match; counts them and remembers the last (down) or first (up) replacement
    // as stored positions of the result.
    QString ReplaceAllInText(const QString& text);
    qsizetype RememberedStart() const { return m_nReplaceStart; }
    qsizetype RememberedEnd() const { return m_nReplaceEnd; }
    // Positions between stored and shown form: a tag whose name has n characters shows as n + 2.
    qsizetype StoredToShown(const QString& text, qsizetype pos) const;
    qsizetype ShownToStored(const QString& text, qsizetype pos) const;
    // The own statement nodes of the flow in search order, starting with the current one.
    std::vector<CM0501_StyleBun*> BuildStatementList(int currentId) const;

private:
    struct Tag {
        qsizetype start;
        qsizetype end; // after the closing part
        qsizetype nameLength;
    };
    std::vector<Tag> FindTags(const QString& text) const;
    // True when the shown range [start, end) of the stored text begins or ends inside a field tag.
    bool CutsTag(const QString& text, qsizetype start, qsizetype end) const;
    // True when the editor's selection is an occurrence of the pair's find text that replace-all
    // would take as well: its stored form equals the find text and it cuts no field tag.
    bool IsFindText(CStyleBunViewAccess* view, const CFindReplacePair& pair) const;
    int FindInEditor(CStyleBunViewAccess* view, bool edge);
    int FindNearestShown(const QString& text, qsizetype start, qsizetype& at) const;
    int ReplaceInCurrent(CStyleBunViewAccess* view, bool direct);
    CM0602_StyleBun* ShownDefinition(CStyleBunViewAccess* view) const;
    void SaveStates(CStyleBunViewAccess* view, bool before);
    bool HasCurrent(const std::vector<CM0501_StyleBun*>& list) const;

    CFindReplaceHost* m_pHost;
    CM05_ProcedureFlow* m_pFlow;
    CM06_StyleDefinitions* m_pDefinitions;
    std::vector<CFindReplacePair> m_aPairs;
    short m_nRange;
    bool m_bDown;
    qsizetype m_nMinFindLength = 0;
    QString m_strTagStart;
    QString m_strTagEnd;
    qsizetype m_nReplaceStart = 0;
    qsizetype m_nReplaceEnd = 0;
    int m_nReplaceCount = 0;
};
