#pragma once
// Converts an RTG parameter file into a new style sheet: input database and field definitions,
// record range, one processed column per processing record, a flow of branches, conditions and
// statements, header and trailer texts. The style sheet is saved to the settings' RTG working
// file with a result log; the caller then opens it.
//
// The file holds TAB-separated records: "K0" .. "K6" settings, "J" condition records and "S"
// processing records. A run of J records followed by S records forms a block, which becomes flow
// items when the next block begins.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CKSX;
class CE01_RTGDataJ;
class CE01_RTGDataS;
class CM0500_StyleItem;
class CM0501_StyleBun;
class CM0503_If;

class CE01_ConvertRTG2KSX {
public:
    explicit CE01_ConvertRTG2KSX(const QString& rtgPath);
    virtual ~CE01_ConvertRTG2KSX();
    CE01_ConvertRTG2KSX(const CE01_ConvertRTG2KSX&) = delete;
    CE01_ConvertRTG2KSX& operator=(const CE01_ConvertRTG2KSX&) = delete;

    int SetKSXFName();          // the settings' RTG working style sheet; always 0
    // 0 on success and when the user cancelled (then nothing was saved), 1 on failure after its
    // own messages.
    int ExecProc();
    QString GetKSXFName() const { return m_strKSXFName; }
    bool IsCancelled() const { return m_bCancelled; }

    // The new style sheet and its field definitions, as the record classes read them.
    CKSX* GetKSX() const { return m_pKSX.get(); }
    int GetFieldCount() const;
    // The name of field definition n (1-based); empty outside the definitions.
    QString GetFieldName(int n) const;
    // A column number of a J or S record must name a field definition: otherwise message 274,
    // an "[ERROR]" line with the record's text, and 1.
    int CheckColumnNo(int column, const QString& text) const;
    // Blocks left out for their condition number (0, or below the current branch).
    int GetDroppedBlockCount() const { return m_nDroppedBlocks; }

    // Record handlers and builders; each 0 or 1.
    int DoProc_K0(const QStringList& fields);
    int DoProc_K1(const QStringList& fields);
    int DoProc_K2(const QStringList& fields);
    int DoProc_K3(const QStringList& fields);
    int DoProc_K5(const QStringList& fields);
    int DoProc_K6(const QStringList& fields);
    int DoProc_J(const QStringList& fields);
    int DoProc_S(const QStringList& fields);
    int CreateDB();
    int AppendJ(const QStringList& fields);
    int AppendS(const QStringList& fields);
    int AppendNewField(const CE01_RTGDataS& record);
    int AppendBranch();
    int AppendStyleBun();
    int AppendK3();
    int ExportResultFile();

private:
    int ReadRTGFile(QString* text);
    int ProcessRecords();
    int CloseBlock();
    void ClearBlock();
    // The statement text of a processing record: its processed column's tag, or prefix + suffix.
    QString StatementText(const CE01_RTGDataS& record) const;
    QString StatementName(const CE01_RTGDataS& record, int sequenceNo) const;
    // A top-level condition with one comparison on the output record number and one statement.
    CM0503_If* AppendFileItem(const QString& ifName, const QString& statementName, const QString& valueKind,
                              const QString& value);
    // The whole texts of the files, read in any encoding; 1 after a message naming the cause.
    int ReadTextFiles(const QStringList& files, const QString& what, QString* text) const;
    CM0503_If* NewIf(CM0500_StyleItem* parent);
    CM0501_StyleBun* NewStyleBun(CM0500_StyleItem* parent, const QString& name, const QString& text);
    // Message 368 when the file named by an RTG record does not exist, 247 with the system's reason
    // when it cannot be reached; 1 then.
    int CheckExisting(const QString& path) const;
    // The new error message naming the RTG file and the cause.
    void ReportFailure(const QString& cause) const;

    QString m_strRTGFName;
    qint64 m_nRTGSize = 0;
    QString m_strKSXFName;
    std::unique_ptr<CKSX> m_pKSX;
    int m_nBranchNo = 0;
    int m_nBlockSeq = 1;
    QString m_strLastKind;
    std::vector<std::unique_ptr<CE01_RTGDataJ>> m_aJ;
    std::vector<std::unique_ptr<CE01_RTGDataS>> m_aS;
    int m_nJCount = 0;
    int m_nSCount = 0;
    QStringList m_aK3Files;
    bool m_bWarned = false;
    int m_nDroppedBlocks = 0;
    bool m_bCancelled = false;
};
