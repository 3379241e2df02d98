/*
 * Sets up a small document and an execution driver around it, so that a test can run the style
 * procedure directly and look at the output. The constructor wires raw pointers from the driver to
 * parts of the document; tests then add columns, records and samples, edit the flow, call Run and
 * read the result with Bytes or Text. The working list in the driver and the processed rows kept
 * here run in parallel, entry by entry. Methods that change records, samples or new columns
 * rebuild the driver's processed tables through MakeProcessed, so no separate step is needed
 * before Run.
 */
#pragma once
// A batch or test run of a small document built in memory: columns, processed columns, records
// with their processed records, a flow, and the output file read back.
#include "engine/E60_Execution.h"
#include "engine/E64_NewDataColumns.h"
#include "engine/E64_NewDataRecord.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "engine/E65_StyleProc.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0101_OrgDB.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDBRecord.h"
#include "model/M0109_Excel.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/M0501_StyleBun.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0701_If.h"
#include "model/M070101_Group.h"
#include "model/M0602_StyleBun.h"
#include "model/M0805_OutputText.h"
#include "model/M0805_TestOutputText.h"
#include "model/M08_Execution.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <memory>
#include <vector>

class CStyleRun {
public:
    explicit CStyleRun(int testFlag = 0) : exec(testFlag)
    {
        // The reset comes before any pointer is taken: doc, fld and the driver's pointers are
        // fetched once, here, and would not follow a later reset.
        app.ResetDocument();
        doc = app.GetDocument();
        QDir().mkpath(app.Folder() + "usr/log");
        QDir().mkpath(app.Folder() + "usr/work");
        fld = doc->m_pFileProcess->m_pFldFormat.get();
        exec.m_pFldFormat = fld;
        exec.m_pOrgDB = doc->m_pFileProcess->m_pOrgDB.get();
        exec.m_pExecution = doc->m_pExecution.get();
        exec.m_pSampleDB = doc->m_pFileProcess->m_pSampleDB.get();
        SetOutput(3);
    }
    // Members are destroyed in reverse order, so checkFile goes before exec; the driver's pointer
    // to it has to be cleared first.
    ~CStyleRun()
    {
        // The fixture owns what the driver would own.
        exec.m_pOutDataCheckFile = nullptr;
        exec.m_pStyleProc = nullptr;
    }

    QString OutPath() const { return app.Folder() + "out.txt"; }
    // Normal and test output get the same path and encoding, so OutPath serves both kinds of run.
    void SetOutput(short encoding)
    {
        auto* text = doc->m_pExecution->m_pOutputText.get();
        text->m_nOutput = 1;
        text->m_strFName = OutPath();
        text->m_nEncoding = encoding;
        doc->m_pExecution->m_pTestOutputText->m_strFName = OutPath();
        doc->m_pExecution->m_pTestOutputText->m_nEncoding = encoding;
    }
    void Column(const QString& name, int ksx = 1, const QList<int>& layout = {})
    {
        auto order = std::make_unique<CM010201_Order>(fld, name, ksx);
        order->m_aLayout = layout;
        // Counted before the push, so numbering starts at 1: with two columns present, the new one
        // gets 3.
        order->m_nNum = int(fld->m_aOrder.size()) + 1;
        fld->m_aOrder.push_back(std::move(order));
    }
    // Records added earlier need no change: their missing value for the new column reads as an
    // empty string.
    void NewColumn(const QString& name)
    {
        auto field = std::make_unique<CM0402_NewField>(doc->m_pTextProcess.get());
        field->m_strName = name;
        doc->m_pTextProcess->AddNewField(std::move(field));
        MakeProcessed();
    }
    // Created on first use; later calls return the same file entry, so all records go to one file.
    CM010101_Order* File()
    {
        CM0101_OrgDB* orgDB = doc->m_pFileProcess->m_pOrgDB.get();
        if (orgDB->m_aOrder.empty()) {
            orgDB->AddOrder(app.Folder() + "in.txt");
            orgDB->m_aOrder.back()->m_nNum = 1;
        }
        return orgDB->m_aOrder.back().get();
    }
    // A record of the input file with its processed values, at the end of the working list.
    CM010101_OrgDBRecord Record(const QStringList& values, const QStringList& processed = {})
    {
        const CM010101_OrgDBRecord r = File()->AddRecord(values);
        exec.m_aRecords.push_back(r);
        processedRows.push_back(processed);
        MakeProcessed();
        return r;
    }
    // Leaves entry i of the working list out, with its processed values.
    void Drop(std::size_t i)
    {
        CM010101_RecordList kept;
        for (std::size_t k = 0; k < exec.m_aRecords.size(); ++k)
            if (k != i)
                kept.push_back(exec.m_aRecords[k]);
        exec.m_aRecords = kept;
        processedRows.erase(processedRows.begin() + std::ptrdiff_t(i));
        MakeProcessed();
    }
    // The sample of a kind (0 minimum, 1 average, 2 maximum) with its processed values; the
    // driver's sample pointer is the caller's to set.
    CM0103_SampleDBRecord* Sample(int kind, const QStringList& values, const QStringList& processed)
    {
        samples[kind] = std::make_unique<CM0103_SampleDBRecord>(nullptr);
        for (const QString& v : values)
            samples[kind]->AddField(v);
        sampleRows[kind] = processed;
        MakeProcessed();
        return samples[kind].get();
    }
    // The driver's processed columns, as column processing would leave them.
    void MakeProcessed()
    {
        const int columns = doc->m_pTextProcess->GetCount();
        auto fill = [columns](CE64_NewDataColumns& table, const std::vector<QStringList>& rows) {
            for (int k = 0; k < columns; ++k) {
                // Turns rows into columns, one part per column: rows (a, b) and (c, d) give column
                // 0 the values a, c and column 1 the values b, d.
                std::vector<CE64_NewDataColumns::CPart> parts(1);
                for (const QStringList& row : rows)
                    parts[0].Add(row.value(k));
                table.SetColumn(k, parts);
            }
        };
        exec.m_pNewRecords = std::make_unique<CE64_NewDataColumns>(&exec.m_aRecords, columns);
        fill(*exec.m_pNewRecords, processedRows);
        std::vector<CM010101_DBRecord> rows;
        std::vector<QStringList> values;
        for (int kind = 0; kind < 3; ++kind) {
            // The row index is taken before the push, and -1 marks an absent kind: with only
            // minimum and maximum set, the three entries are 0, -1, 1.
            exec.m_aNewSampleRow[kind] = samples[kind] ? int(rows.size()) : -1;
            if (samples[kind]) {
                rows.push_back(samples[kind]->AsRecord());
                values.push_back(sampleRows[kind]);
            }
        }
        exec.m_pNewSamples = std::make_unique<CE64_NewDataColumns>(std::move(rows), columns);
        fill(*exec.m_pNewSamples, values);
    }

    CM05_ProcedureFlow& Flow() { return *doc->m_pProcedureFlow; }
    CM0501_StyleBun* Statement(CM0500_StyleItem* parent, const QString& text, const QString& name = "文")
    {
        CM0501_StyleBun* node = Flow().InsertStyleBunAfter(parent, nullptr);
        node->m_strName = name;
        node->GetLink()->SetText(text);
        return node;
    }
    // A condition whose first statement gets `text`.
    CM0503_If* Condition(CM0500_StyleItem* parent, const QString& text, const QString& name = QString())
    {
        // Relies on a new condition already having a statement as its first child.
        CM0503_If* node = Flow().InsertIfAfter(parent, nullptr);
        node->m_strName = name;
        node->GetChildren()[0]->AsStyleBun()->GetLink()->SetText(text);
        return node;
    }
    static QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }

    // Call this before Run if the run is to use the check file; the driver's pointer is set on the
    // first call.
    CE65_CreateOutDateCheckFile& CheckFile()
    {
        if (!checkFile) {
            checkFile = std::make_unique<CE65_CreateOutDateCheckFile>(&exec);
            exec.m_pOutDataCheckFile = checkFile.get();
        }
        return *checkFile;
    }
    int Run()
    {
        CE65_StyleProc proc(&exec);
        return proc.ExecProc();
    }
    QByteArray Bytes() const { return ReadAllBytes(OutPath()); }
    // The UTF-16 output without its mark.
    QString Text() const
    {
        const QByteArray b = Bytes();
        // A missing mark gives a readable text instead, so a failed comparison shows the cause.
        if (!b.startsWith("\xFF\xFE"))
            return QStringLiteral("<no mark>");
        // Skips the two bytes of the mark and counts in 16-bit units: 8 bytes give 3 units.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    }

    CModelTestApp app;
    CKSX* doc = nullptr;
    CM0102_FldFormat* fld = nullptr;
    // Declared after app, so it is destroyed while the document it points into still exists.
    CE60_Execution exec;
    std::vector<QStringList> processedRows;
    std::unique_ptr<CM0103_SampleDBRecord> samples[3];
    QStringList sampleRows[3];
    std::unique_ptr<CE65_CreateOutDateCheckFile> checkFile;
};
