#pragma once
// Automatic style statements: the layout application exports the document in which the user
// styled the sample records; every record block of the text becomes a new style statement at the
// top of the procedure flow, each field tag with its value a field reference to the column, with
// comment tags where the user changed the value. One undo step takes them all back.
#include <QString>
#include <QStringList>

class CKSX;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM0103_SampleDB;
class CM0103_SampleDBRecord;
class CM0104_KSXAutoDoc;
class CM0500_StyleItem;
class CM05_ProcedureFlow;
class CM05_UndoProcedureFlow;
class CM0903_StyleName;
class CM0904_KSXComment;

class CE12_AutoCreateKSX {
public:
    // Takes the flow, the undo store and the settings of the current document (or of `doc`) and
    // cuts the tag templates at their placeholders.
    explicit CE12_AutoCreateKSX(CKSX* doc = nullptr);
    virtual ~CE12_AutoCreateKSX() = default;
    CE12_AutoCreateKSX(const CE12_AutoCreateKSX&) = delete;
    CE12_AutoCreateKSX& operator=(const CE12_AutoCreateKSX&) = delete;

    // 0 success; 1 when a step failed (after its message). The flow changes only after every
    // check passed.
    int ExecProc();

    int LoadSampleDB();
    int ExportTaggedText();
    int ReadTextFile();
    int CheckTaggedText();
    int CreateStyleBun();
    void CreateRecordStyleBun(const QString& recordTag, const QString& body);
    QString ConvertFieldTag(const QString& label, const QString& fieldTag, const QString& data) const;
    void AddStyleBun(const QString& baseName, const QString& text);
    QString GetUniqueStyleName(const QString& base) const;

    // For the completion report: one entry per new statement, in generation order.
    const QStringList& GetRecordLabels() const { return m_aRecordLabels; }
    const QStringList& GetNewStyleNames() const { return m_aNewStyleNames; }
    QString GetExportedText() const { return m_strTaggedText; }
    void SetExportedText(const QString& text) { m_strTaggedText = text; }

    // The pieces cut from the templates.
    QString m_strRecordHead, m_strRecordTail;
    QString m_strFieldHead, m_strFieldMiddle, m_strFieldTail;

private:
    // The database value a label's field k stands for; false when there is no such value.
    bool GetDBValue(const QString& label, int k, QString& value) const;
    QString PrepareComment(const QString& value) const;

    CKSX* m_pDocument = nullptr;
    CM05_ProcedureFlow* m_pProcedureFlow = nullptr;
    CM0500_StyleItem* m_pLastItem = nullptr;
    CM05_UndoProcedureFlow* m_pUndo = nullptr;
    CM0104_KSXAutoDoc* m_pKSXAutoDoc = nullptr;
    CM0903_StyleName* m_pStyleName = nullptr;
    CM0904_KSXComment* m_pKSXComment = nullptr;
    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0103_SampleDB* m_pSampleDB = nullptr;
    const CM0103_SampleDBRecord* m_pMinRow = nullptr;
    const CM0103_SampleDBRecord* m_pAveRow = nullptr;
    const CM0103_SampleDBRecord* m_pMaxRow = nullptr;
    QString m_strXMLField;
    QString m_strDBData, m_strUserData, m_strFieldName;
    QString m_strReturn;
    QString m_strExportText;
    QString m_strTaggedText;
    QStringList m_aRecordLabels;
    QStringList m_aNewStyleNames;
};
