#pragma once
// A small document for the tests of the intermediate files and the output table: field
// definitions, input files with records, processed columns and a run that holds them.
#include "engine/E60_Execution.h"
#include "engine/E64_NewDataColumns.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M0109_Excel.h"
#include "model/M01_FileProcess.h"
#include "model/M04_TextProcess.h"
#include "model/M08_Execution.h"
#include "platform/Utf16TextFile.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <memory>
#include <vector>

class CIntermediateTestDoc {
public:
    CIntermediateTestDoc()
    {
        app.ResetDocument();
        doc = app.GetDocument();
        doc->m_pFileProcess->m_pExcel->m_value = QStringLiteral("<br>");
    }

    // A field definition: its name, style-sheet use order and typesetting orders.
    void AddColumn(const QString& name, int ksx, QList<int> layout = {})
    {
        auto& list = doc->m_pFileProcess->m_pFldFormat->m_aOrder;
        auto order = std::make_unique<CM010201_Order>(doc->m_pFileProcess->m_pFldFormat.get(), name, ksx);
        order->m_nNum = int(list.size()) + 1;
        order->m_aLayout = layout;
        list.push_back(std::move(order));
    }
    // An input file holding the rows given; its records are numbered 1, 2, ...
    CM010101_Order* AddFile(const QList<QStringList>& rows)
    {
        CM0101_OrgDB* orgDB = doc->m_pFileProcess->m_pOrgDB.get();
        orgDB->AddOrder(app.Folder() + QStringLiteral("in%1.txt").arg(orgDB->m_aOrder.size() + 1));
        CM010101_Order* file = orgDB->m_aOrder.back().get();
        for (const QStringList& row : rows)
            file->AddRecord(row);
        return file;
    }
    void AddNewField(const QString& name)
    {
        auto field = std::make_unique<CM0402_NewField>(doc->m_pTextProcess.get());
        field->m_strName = name;
        doc->m_pTextProcess->AddNewField(std::move(field));
    }
    // Every record of a file, in order.
    static CM010101_RecordList Records(const CM010101_Order& file)
    {
        CM010101_RecordList records;
        records.AppendStore(&file.GetStore());
        return records;
    }
    // The run's processed values: one row of values per entry of its working list, or per sample
    // of the run (minimum, average, maximum as present).
    static std::unique_ptr<CE64_NewDataColumns> Processed(std::unique_ptr<CE64_NewDataColumns> table,
                                                          const std::vector<QStringList>& rows)
    {
        const int columns = rows.empty() ? 0 : int(rows.front().size());
        for (int k = 0; k < columns && k < table->GetColumnCount(); ++k) {
            std::vector<CE64_NewDataColumns::CPart> parts(1);
            for (const QStringList& row : rows)
                parts[0].Add(row.value(k));
            table->SetColumn(k, parts);
        }
        return table;
    }
    void SetProcessed(const std::vector<QStringList>& rows)
    {
        const int columns = rows.empty() ? 0 : int(rows.front().size());
        run.m_pNewRecords = Processed(std::make_unique<CE64_NewDataColumns>(&run.m_aRecords, columns), rows);
    }
    void UseDocument()
    {
        run.m_pOrgDB = doc->m_pFileProcess->m_pOrgDB.get();
        run.m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        run.m_pSampleDB = doc->m_pFileProcess->m_pSampleDB.get();
        run.m_pExecution = doc->m_pExecution.get();
    }
    // The file's text after its FF FE; "<no mark>" when the mark is missing.
    static QString ReadText(const QString& path)
    {
        const QByteArray bytes = ReadAllBytes(path);
        if (!bytes.startsWith(CUtf16TextFile::Bom()))
            return QStringLiteral("<no mark>");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }

    CModelTestApp app;
    CKSX* doc = nullptr;
    CE60_Execution run{0};
};
