#pragma once
// Carries renamed columns into every setting of a style sheet that names a database column:
// row extraction, sort keys, the processed columns' inputs, the column tags of the style
// statements, the conditions of the flow and the output table's column list (so that a chosen
// column stays chosen under its header). Built on the caller's stack, run once; the caller marks
// the document modified.
#include "model/M0200_FieldRenamer.h"

#include <QHash>
#include <QStringList>

class CKSX;
class CM02_RecordSelection;
class CM03_SortKeys;
class CM04_TextProcess;
class CM06_StyleDefinitions;
class CM07_IfDefinitions;
class CM0808_OutputTable;

class CE13_UpdateFieldName : public CM0200_FieldRenamer {
public:
    // Entry i of newNames replaces entry i of oldNames. With the application's current document,
    // or the one given.
    CE13_UpdateFieldName(const QStringList& oldNames, const QStringList& newNames, CKSX* document = nullptr);
    ~CE13_UpdateFieldName() override;

    void ExecProc();
    // The new name paired with the first equal old name; the name itself when none equals it.
    // Each name is looked up once, so the pairs a→b and b→c turn a into b.
    QString GetNewName(const QString& name) const override;

private:
    void SetElements(CKSX* document);
    void UpdateRecordSelection();
    void UpdateSortKeys();
    void UpdateTextProcess();
    void UpdateStyleDefinitions();
    void UpdateIfDefinitions();
    void UpdateOutputTable();

    QStringList m_aOldNames;
    QStringList m_aNewNames;
    QHash<QString, QString> m_pairs; // old name → the new name of its first pair
    CM02_RecordSelection* m_pRecordSelection = nullptr;
    CM03_SortKeys* m_pSortKeys = nullptr;
    CM04_TextProcess* m_pTextProcess = nullptr;
    CM06_StyleDefinitions* m_pStyleDefinitions = nullptr;
    CM07_IfDefinitions* m_pIfDefinitions = nullptr;
    CM0808_OutputTable* m_pOutputTable = nullptr;
};
