#pragma once
// The style sheet document: one job's settings as nine sections, read from and written to a
// style sheet file (FF FE, the version tag "<2.0>", then the XML text in UTF-16LE).
// Sections whose classes are not built yet are held as read and written back unchanged.
#include "model/M00_PassThroughElement.h"
#include "model/M08_Execution.h"
#include "model/M01_FileProcess.h"
#include "model/M02_RecordSelection.h"
#include "model/M030100_ConvTable.h"
#include "model/M03_SortKeys.h"
#include "model/M04_TextProcess.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M07_IfDefinitions.h"
#include "model/M09_Initial.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CM030100_ConvTableFile;
class CXmlElement;

class CKSX {
public:
    enum OpenResult { kOpened = 0, kFailed = 1, kCancelled = 2 };
    static constexpr const char16_t* kVersionTag = u"2.0";
    static constexpr double kVersion = 2.0;

    explicit CKSX(const QString& path = QString());
    virtual ~CKSX();
    CKSX(const CKSX&) = delete;
    CKSX& operator=(const CKSX&) = delete;

    // Creates the sections with their defaults; Clear deletes them.
    void Init();
    void Clear();

    // Reads the file at the document's path, stepping the progress window's second bar
    // kOpenProgressSteps times. kOpened, kFailed (a message was shown and nothing was loaded) or
    // kCancelled (the user cancelled the progress or declined the file: no section holds
    // anything of it, and both modified flags are as before).
    int Open();
    static constexpr int kOpenProgressSteps = 5;
    // Writes the whole file. With keepPath the document's own path is used and `path` ignored;
    // otherwise the document takes `path`, but only once the file was written. The old file is
    // replaced only by a complete new one. 0 success (both modified flags cleared), 1 failure.
    int Save(const QString& path, bool keepPath = false);
    QString GetPathName() const { return m_strPathName; }

    // The parts of Open and Save.
    int LoadFile2KSX();
    bool CheckVersion() const;
    int GetChildNode(const CXmlElement& root);
    // Binds the flow's nodes to their definitions after a read, stepping the open's progress
    // before, between and after; true as soon as a step reports a cancel.
    bool ResolveLinks();
    // Before a save: drops the definitions no node uses, renumbers both definition sets 1..n and
    // copies the new ids into the nodes.
    void DeleteUnusedDefinitions();
    // The document as the element tree Save writes; null when a section fails.
    std::unique_ptr<CXmlElement> BuildXml() const;
    // 0 when the whole file was written; else 1 with the system's reason in *reason (no box).
    int SaveKSX2File(const QString& path, QString* reason = nullptr) const;
    // The numeric value at the start of a version tag; 0 when it does not start with a number.
    static double VersionValue(const QString& tag);

    QString m_strPathName;
    std::unique_ptr<CM01_FileProcess> m_pFileProcess;
    std::unique_ptr<CM02_RecordSelection> m_pRecordSelection;
    std::unique_ptr<CM03_SortKeys> m_pSortKeys;
    std::unique_ptr<CM04_TextProcess> m_pTextProcess;
    std::unique_ptr<CM05_ProcedureFlow> m_pProcedureFlow;
    std::unique_ptr<CM06_StyleDefinitions> m_pStyleDefinitions;
    std::unique_ptr<CM07_IfDefinitions> m_pIfDefinitions;
    std::unique_ptr<CM08_Execution> m_pExecution;
    std::unique_ptr<CM09_Initial> m_pInitial;
    // One level of undo for the flow and its definitions; emptied whenever the sections are.
    std::unique_ptr<CM05_UndoProcedureFlow> m_pUndoProcedureFlow;
    bool m_bModified = false;        // content edited
    bool m_bOptionsModified = false; // option values changed through the options dialog
    QString m_strVersionTag;         // as read in front of the XML text
    QString m_strXML;                // the XML text read or written

    // The cache of loaded conversion tables, shared by every reference to the same table.
    // The document owns the tables; references only point to them.
    void AddConvTable(std::unique_ptr<CM030100_ConvTable> table);
    // The first cached table with the reference's path; for an RDB reference also with its sheet,
    // format, columns and first record, and only among RDB tables (and the other way round).
    CM030100_ConvTable* FindConvTable(const CM030100_ConvTableFile& reference) const;
    // Before a run: every table reference must have its table, whose file must still be there;
    // tables whose file changed are read again. 0 when all passed, 1 after a message.
    int CheckConvTables();
    // Every table reference of the style sheet: the sort keys' in order, then the processed columns'.
    std::vector<CM030100_ConvTableFile*> GetConvTableReferences() const;
    const std::vector<std::unique_ptr<CM030100_ConvTable>>& GetConvTables() const { return m_aConvTable; }

private:
    // The nine sections in file order: a section class plugs in by being the member named here.
    struct Section {
        QString name;
        std::function<int(const CXmlElement&)> open;
        std::function<int(CXmlElement&)> save;
    };
    template <typename T>
    static Section MakeSection(const char16_t* name, T& section);
    std::vector<Section> Sections() const;
    int Refuse();
    static void BeginOpenProgress();
    static bool StepOpenProgress(); // true when cancelled
    int DropCancelledRead(bool modified, bool optionsModified);
    std::vector<std::unique_ptr<CM030100_ConvTable>> m_aConvTable;
    void ResetSections();
};
