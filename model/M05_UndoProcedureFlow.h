#pragma once
// One level of undo for the procedure flow: the flow (with each node's expanded state), the
// style definitions and the condition definitions as XML text, taken before an edit
// (CreateSnapshot), kept once the edit is made (Commit) and put back on request (Undo).
// Whoever applies other edits to the flow or its definitions calls Clear, so an undo never
// throws those edits away.
#include "model/M00_KSXElement.h"

#include <QString>

class CKSX;

class CM05_UndoProcedureFlow : public CM00_KSXElement {
public:
    explicit CM05_UndoProcedureFlow(CKSX* document) : m_pDocument(document) {}

    // Snapshot text := the current state; it keeps its old value when a writer fails. 0 or 1.
    int CreateSnapshot();
    // Undo text := snapshot text.
    void Commit() { m_strUndo = m_strSnapshot; }
    // Puts back the state of the undo text. The text is read completely first: when it does
    // not parse or a section fails to read, the model stays as it was and the result is 1.
    int Undo();
    void Clear()
    {
        m_strUndo.clear();
        m_strSnapshot.clear();
    }
    bool CanUndo() const { return !m_strUndo.isEmpty(); }

    const QString& GetUndoText() const { return m_strUndo; }
    const QString& GetSnapshotText() const { return m_strSnapshot; }

private:
    CKSX* m_pDocument;
    QString m_strUndo;
    QString m_strSnapshot;
};
