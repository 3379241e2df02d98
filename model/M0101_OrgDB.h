#pragma once
// The input databases: element "org_db" of the file-process section. One or more input files of
// one format, read into records when the style sheet opens (LoadOrgDB) and read again before a
// run when a file changed (ReloadOrgDB); each file read is checked against the field definitions.
#include "model/M00_KSXElement.h"
#include "model/M010101_Order.h"
#include "model/M010101_RecordList.h"
#include "model/M0102_FldFormat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CM01_FileProcess;
class CXmlElement;
struct SOrgDBViewValues;

class CM0101_OrgDB : public CM00_KSXElement {
public:
    using OrderList = std::vector<std::unique_ptr<CM010101_Order>>;

    explicit CM0101_OrgDB(CM01_FileProcess* owner = nullptr);
    ~CM0101_OrgDB() override;
    CM0101_OrgDB(const CM0101_OrgDB&) = delete;
    CM0101_OrgDB& operator=(const CM0101_OrgDB&) = delete;

    // Reads the element and its input files; does not read the files themselves.
    int OpenKSX(const CXmlElement& node);
    // Writing also makes a named format's name its delimiter text.
    int Save(CXmlElement& element);

    // Appends an input file with the element's format settings; its num is the new count.
    void AddOrder(const QString& path);
    // Takes the settings and the file list of the input files view: its additions move in, the
    // own files it no longer lists are deleted, and the files are numbered 1..n.
    void SetFromView(SOrgDBViewValues& view);
    // Automatic mode: the "/i:" files replace the first input files, the others leave the list.
    // 0 success (also when there is nothing to replace), 1 when more files were given (message 346).
    int SetCommandLineParameter();

    // Reads and checks every input file; a file that fails was reported and keeps its place in
    // the list (and in a later save) with its stamp cleared, so the reload before the next run or
    // test reads and reports it again. 0 when every file was taken (or the user cancelled), 1 when
    // a file was refused.
    int LoadOrgDB(int quiet);
    // Reads again the files that changed and checks them. 0 success or cancelled, 1 failure
    // (that file's stamp is cleared, so the next reload reads it again).
    int ReloadOrgDB();
    // The checks of one read file, with their messages. 0 accepted, 1 refused.
    int CheckOrderFile(CM010101_Order& order, int skipSameFormat);

    CM0102_FldFormat* GetFldFormat() const;
    // Every data record of every input file, in list order: the working list of a run.
    CM010101_RecordList GetAllRecords() const;
    // The number of data records of all input files.
    std::size_t GetRecordCount() const;

    static QString FormatName(short format);

    CM01_FileProcess* m_pOwner;
    short m_nFormat = CM010101_Order::kComma;
    QString m_strDelimiter;
    int m_nTitleRec = 1;
    int m_nFirstRec = 2;
    OrderList m_aOrder;

    // Scratch state of the checks, rebuilt for every file.
    CM0102_FldFormat::OrderList m_aWorkOrder;
    QList<CM010201_Order*> m_aUnusedOrder;
    QList<CM010201_Order*> m_aUsedOrder;
    QStringList m_aOldNames;
    QStringList m_aNewNames;

private:
    // While the style sheet's files are read on opening: its first input file, which alone may
    // rename or reorder the column definitions.
    const CM010101_Order* m_pFirstOrder = nullptr;

    void CopyFldFormat();
    // Takes the definitions the user accepted for the first file and marks the style sheet modified.
    void RebuildWorkOrder(const CM0102_FldFormat::OrderList& list);
    int CheckChangedColumns(CM010101_Order& order, const QString& missing);
};
