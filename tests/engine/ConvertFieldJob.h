/*
 * Builds the document and run state that a conversion step reads, without any files on disk. The
 * constructor sets up one input file and its columns, then records, output columns and tables are
 * added in the order a test needs them. The model objects hang off the application's document,
 * while the run driver holds the records to process, so a step is constructed on the driver once
 * both are filled.
 */
#pragma once
// A small column-processing job in memory for engine tests: field definitions, one input file
// with records, processed columns and conversion tables, and a run driver holding the records.
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M030100_ConvTable.h"
#include "model/M04020301_File.h"
#include "model/M04020401_Prefix.h"
#include "model/M04020402_Suffix.h"
#include "model/M04020203_Xtract.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "tests/model/ModelTestApp.h"

#include <QStringList>
#include <memory>
#include <vector>

class CConvertFieldJob {
public:
    explicit CConvertFieldJob(const QStringList& columns)
    {
        m_app.ResetDocument();
        m_pDoc = m_app.GetDocument();
        CM0102_FldFormat* format = m_pDoc->m_pFileProcess->m_pFldFormat.get();
        int num = 0;
        for (const QString& name : columns) {
            auto order = std::make_unique<CM010201_Order>(format, name, ++num);
            // Columns are numbered from 1 in list order: {"A", "B"} gives A number 1 and B number
            // 2.
            order->m_nNum = num;
            format->m_aOrder.push_back(std::move(order));
        }
        m_pFile = std::make_unique<CM010101_Order>(m_pDoc->m_pFileProcess->m_pOrgDB.get());
        m_pFile->m_nNum = 1;
    }

    // A record of the input file, also appended to the run's working list.
    CM010101_OrgDBRecord AddRecord(const QStringList& values)
    {
        const CM010101_OrgDBRecord record = m_pFile->AddRecord(values);
        // File order and run order are separate. A test may rearrange this list: with three
        // records reversed, the last one added keeps database record number 3 but becomes output
        // record 1.
        m_run.m_aRecords.push_back(record);
        return record;
    }

    // Input names are not checked here, so an unknown one surfaces only when the step runs. The
    // returned pointer is borrowed; the text process owns the column.
    CM0402_NewField* AddColumn(const QString& name, const QStringList& inputs, const QString& delimiter = QString())
    {
        CM04_TextProcess* process = m_pDoc->m_pTextProcess.get();
        auto field = std::make_unique<CM0402_NewField>(process);
        field->m_strName = name;
        field->m_strDelimiter2Join = delimiter;
        for (const QString& input : inputs)
            field->AddInField(std::make_unique<CM040201_InField>(field.get(), input));
        CM0402_NewField* raw = field.get();
        process->AddNewField(std::move(field));
        return raw;
    }

    // Attaches an in-memory table of this form and rows to the column.
    void AddTable(CM0402_NewField* column, const QString& form, const std::vector<std::pair<QString, QString>>& rows,
                  short rdb = 0)
    {
        auto file = std::make_unique<CM04020301_File>(column->m_pConversionTable.get());
        // The count is read before the file is added, so the first table of column "looked" is
        // named looked-1.txt and the second looked-2.txt.
        file->m_strFName = QStringLiteral("/tables/%1-%2.txt").arg(column->m_strName).arg(column->m_pConversionTable->GetCount() + 1);
        file->m_strForm = form;
        file->m_nRdb = rdb;
        auto table = std::make_unique<CM030100_ConvTable>(*file, true);
        for (const auto& [search, replace] : rows)
            table->m_aRecords.push_back(std::make_unique<CM030100_ConvTableRecord>(table.get(), search, replace));
        // Must follow the loop, since the script text is built from the finished rows.
        table->m_strScript = CM030100_ConvTable::BuildScriptText(form, table->m_aRecords);
        file->m_pTable = table.get();
        // Moving the owner leaves the table at the same address, so the raw pointer stored in the
        // file stays valid even when this vector grows.
        m_aTables.push_back(std::move(table));
        column->m_pConversionTable->AddFile(std::move(file));
    }

    static void SetWords(CM0402_NewField* column, const QString& prefix, const QString& suffix)
    {
        column->m_pAdditionalWord->m_pPrefix->m_strWord = prefix;
        column->m_pAdditionalWord->m_pSuffix->m_strWord = suffix;
    }

    CM0103_SampleDB& Samples() { return *m_pDoc->m_pFileProcess->m_pSampleDB; }

    // Declared first, so the application exists before the other members and outlives them.
    CModelTestApp m_app;
    CKSX* m_pDoc = nullptr;
    std::unique_ptr<CM010101_Order> m_pFile;
    std::vector<std::unique_ptr<CM030100_ConvTable>> m_aTables;
    CE60_Execution m_run{0};
};
