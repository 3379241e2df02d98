#pragma once
// A reference from the style sheet to a conversion-table file. The loaded data lives in the
// document's table cache (CKSX) and is shared by every reference to the same table; a reference
// only points to it.
//
// Owners call SetTableInfo (display texts, and the form and columns from a table's header) and then
// LoadTable. A reference whose table fails to load keeps its values and simply has no table.
#include "model/M00_KSXElement.h"

#include <QString>

class CKSX;
class CM030100_ConvTable;
class CXmlElement;
struct CConvTableDialogValues;

class CM030100_ConvTableFile : public CM00_KSXElement {
public:
    // Texts of the forms.
    static const QString kFormRdb;      // "RDB 形式"
    static const QString kFormStandard; // "標準形式"
    static const QString kFormH1;       // "h1形式"
    static const QString kFormPl;       // "pl形式"
    enum Format : short { kFormatExcel = 0, kFormatTsv = 1, kFormatCsv = 2 };

    CM030100_ConvTableFile();
    // Copies every value; the table is looked up again in the document's cache.
    CM030100_ConvTableFile(const CM030100_ConvTableFile& other);
    CM030100_ConvTableFile(const QString& path, short encoding);
    CM030100_ConvTableFile& operator=(const CM030100_ConvTableFile&) = delete;
    ~CM030100_ConvTableFile() override;

    // The element form; nothing is read or written at this level.
    virtual int OpenKSX(const CXmlElement& node);
    virtual int Save(CXmlElement& element) const;
    // Takes file, sheet, encoding, rdb flag, format, columns and first record from the dialog.
    virtual void SetFromDialog(const CConvTableDialogValues& dialog);

    // Sets the display texts; for a text table also the form and columns of its header.
    // 0, or 1 when the file is missing or its header cannot be read.
    int SetTableInfo();
    // Attaches the cached table for this reference, or loads, caches and attaches a new one.
    // The dialogs pass skipEncodingCheck = true. 0 when a table is attached, 1 otherwise.
    int LoadTable(bool skipEncodingCheck = false);
    // Takes sheet, encoding, format, columns, first record and display texts from the table.
    void SetFromTable();

    int GetRecordCount() const;
    // Row strings of the attached table; empty without one. An index outside the rows throws
    // std::invalid_argument.
    QString GetSearchText(int index) const;
    QString GetReplaceText(int index) const;
    QString GetName() const { return m_strName; }
    // The display name, or the file name (with "：" and the sheet) while it was never set.
    QString GetDisplayName() const;
    QString GetContents() const { return m_strContents; }
    QString GetForm() const { return m_strForm; }
    QString GetFolder() const { return m_strFolder; }
    CM030100_ConvTable* GetTable() const { return m_pTable; }
    void DetachTable() { m_pTable = nullptr; }

    // The file name as a path of this system ("\" read as "/").
    QString GetFilePath() const;
    bool IsTableFileExisting() const;
    bool IsRdbExcel() const { return m_nRdb == 1 && m_nFormat == kFormatExcel; }
    // Message 350 (with the sheet, for an RDB workbook) or 352: the table file is missing; 247
    // with the system's reason when a folder has its name or the system does not let us reach it.
    void ReportMissingFile() const;
    // The document whose cache holds this reference's tables: the owner's, else the application's.
    virtual CKSX* GetDocument() const;

    int m_nNum = 0;
    QString m_strFName;
    QString m_strSheet;
    short m_nEncoding = 0;
    short m_nRdb = 0;
    short m_nFormat = kFormatTsv;
    int m_nSearchField = 1;
    int m_nReplaceField = 2;
    int m_nFirstRecord = 0;
    QString m_strName;
    QString m_strContents;
    QString m_strForm;
    QString m_strFolder;
    CM030100_ConvTable* m_pTable = nullptr; // not owned: the cache owns it

protected:
    // The attributes shared by the derived references: reading accepts any order; writing puts
    // "sheet" before "encoding" when sheetFirst is set.
    int OpenAttributes(const CXmlElement& node);
    void SaveAttributes(CXmlElement& element, bool sheetFirst) const;

private:
    int ReadHeader();
    void ReadHeaderLogic(const QString& line);
};
