#pragma once
// Style processing: walks the procedure flow for every record and writes the tagged text.
#include "engine/E64_NewDataRecord.h"
#include "model/M010101_RecordList.h"

#include <QHash>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class CE60_Execution;
class CE65_CheckIf;
class CE65_CreateOutDateCheckData;
class CE65_CreateOutDateCheckFile;
class CE65_TaggedTextFile;
class CM0102_FldFormat;
class CM0103_SampleDBRecord;
class CM04_TextProcess;
class CM0500_StyleItem;
class CM0501_StyleBun;
class CM05_ProcedureFlow;
class CM0602_StyleBun;
class CM0701_If;

class CE65_StyleProc {
public:
    explicit CE65_StyleProc(CE60_Execution* execution);
    virtual ~CE65_StyleProc();
    CE65_StyleProc(const CE65_StyleProc&) = delete;
    CE65_StyleProc& operator=(const CE65_StyleProc&) = delete;

    // 0 on success or cancel, 1 on a file error or when a node failed.
    int ExecProc();
    // Walks the flow for the record of the record context; 0 or nonzero. Virtual so that a
    // test can watch the record context of each call.
    virtual int DoStyleProc();
    // Applies one node by its kind (statement, branch, condition); other kinds do nothing.
    int ApplyNode(CM0500_StyleItem* node);

    // The tagged-text file and encoding (2 Shift-JIS, 3 Unicode) of this kind of run.
    QString GetOutputPath() const;
    short GetOutputEncoding() const;

    CE60_Execution* m_pExecution;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    const CM010101_RecordList& m_aRecords; // the driver's working list; its processed records are the driver's
    CM0103_SampleDBRecord* m_pSampleMinRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleAveRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleMaxRecord = nullptr;

    // The record context, copied by the condition evaluation (null records at the ends).
    CM010101_DBRecord m_prevRecord;
    CM010101_DBRecord m_curRecord;
    CM010101_DBRecord m_nextRecord;
    CE64_NewDataRecord m_prevNewRecord;
    CE64_NewDataRecord m_curNewRecord;
    CE64_NewDataRecord m_nextNewRecord;
    int m_nOutputRecNo = 0;
    int m_nOutputEndRecNo = 0;

    CM05_ProcedureFlow* m_pProcedureFlow = nullptr;

    // What the node objects share for the whole run.
    CM04_TextProcess* m_pTextProcess = nullptr;
    QString m_strReturn;       // the line-break substitute of the "excel" element
    QString m_strTagPrefix;    // the column tag's text before and after the name
    QString m_strTagSuffix;
    bool m_bBatch = false;
    std::unique_ptr<CE65_TaggedTextFile> m_pOutputFile; // open only during ExecProc
    int m_nReplacedCharacters = 0; // different characters the last ExecProc wrote as "?" (Shift-JIS)
    CE65_CreateOutDateCheckFile* m_pCheckFile = nullptr;  // the driver's, when it has one
    CE65_CreateOutDateCheckData* m_pCheckData = nullptr;  // the current record's entry
    QString m_strExpanded;      // the statement being written, its tags replaced
    QString m_strStatementText; // the same with its line ends made

    // A column name as the run resolves it, once.
    struct Column {
        enum Kind { kDBFileNo, kDBRecNo, kDBEndRecNo, kOutRecNo, kOutEndRecNo, kProcessed, kDB, kNone };
        QString name;
        Kind kind = kNone;
        int index = -1;      // processed column or field definition
        int checkId = -1;    // the check sheet's id of the name, once registered
    };
    // A statement text cut at its column tags: text pieces and column pieces.
    struct Piece {
        QString text;
        int column = -1; // index into m_aColumns, or -1 for text
    };
    int ResolveColumn(const QString& name);
    const std::vector<Piece>& GetPieces(const CM0602_StyleBun* definition);
    int GetStatementId(const CM0501_StyleBun* node);
    // The evaluator of a condition definition, built once per run, set to the current record.
    CE65_CheckIf& GetCheckIf(CM0701_If* definition);
    std::vector<Column> m_aColumns;

private:
    void SetContext(const CM010101_DBRecord& record, const CE64_NewDataRecord& newRecord, const CM010101_DBRecord& next,
                    const CE64_NewDataRecord& nextNew, int outputNo, int lastOutputNo);
    int ExecRecords();

    QHash<QString, int> m_columnIndex;
    std::unordered_map<const CM0602_StyleBun*, std::vector<Piece>> m_pieces;
    std::unordered_map<const CM0501_StyleBun*, int> m_statementIds;
    std::unordered_map<const CM0701_If*, std::unique_ptr<CE65_CheckIf>> m_checks;
    QString m_aPseudoNames[5];
};
