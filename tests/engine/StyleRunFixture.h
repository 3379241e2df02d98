#pragma once
// A batch or test run of a small document built in memory: columns, processed columns, records
// with their processed records, a flow, and the output file read back.
#include "engine/E60_Execution.h"
#include "engine/E64_NewDataField.h"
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
    ~CStyleRun()
    {
        // The fixture owns what the driver would own.
        exec.m_aNewRecords.clear();
        exec.m_pNewMinRecord = exec.m_pNewAveRecord = exec.m_pNewMaxRecord = nullptr;
        exec.m_pOutDataCheckFile = nullptr;
        exec.m_pStyleProc = nullptr;
    }

    QString OutPath() const { return app.Folder() + "out.txt"; }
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
        order->m_nNum = int(fld->m_aOrder.size()) + 1;
        fld->m_aOrder.push_back(std::move(order));
    }
    void NewColumn(const QString& name)
    {
        auto field = std::make_unique<CM0402_NewField>(doc->m_pTextProcess.get());
        field->m_strName = name;
        doc->m_pTextProcess->AddNewField(std::move(field));
    }
    CM010101_Order* File()
    {
        CM0101_OrgDB* orgDB = doc->m_pFileProcess->m_pOrgDB.get();
        if (orgDB->m_aOrder.empty()) {
            orgDB->AddOrder(app.Folder() + "in.txt");
            orgDB->m_aOrder.back()->m_nNum = 1;
        }
        return orgDB->m_aOrder.back().get();
    }
    // A record of the input file with its processed values.
    CM010101_OrgDBRecord* Record(const QStringList& values, const QStringList& processed = {})
    {
        CM010101_Order* file = File();
        CM010101_OrgDBRecord& r = file->AddRecord();
        for (const QString& v : values)
            r.AddField(v);
        r.m_nDBRecNum = int(file->m_aRecords.size());
        exec.m_aRecords.push_back(&r);
        exec.m_aNewRecords.push_back(Processed(std::make_unique<CE64_NewDataRecord>(&r), processed));
        return &r;
    }
    CE64_NewDataRecord* Processed(std::unique_ptr<CE64_NewDataRecord> record, const QStringList& processed)
    {
        for (int i = 0; i < doc->m_pTextProcess->GetCount(); ++i) {
            auto* f = new CE64_NewDataField(record.get(), doc->m_pTextProcess->GetNewField(i));
            f->m_strValue = processed.value(i);
            record->m_aFields.push_back(f);
        }
        newRecords.push_back(std::move(record));
        return newRecords.back().get();
    }
    CM0103_SampleDBRecord* Sample(const QStringList& values, const QStringList& processed, CE64_NewDataRecord** out)
    {
        samples.push_back(std::make_unique<CM0103_SampleDBRecord>(nullptr));
        for (const QString& v : values)
            samples.back()->AddField(v);
        *out = Processed(std::make_unique<CE64_NewDataRecord>(samples.back().get()), processed);
        return samples.back().get();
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
        CM0503_If* node = Flow().InsertIfAfter(parent, nullptr);
        node->m_strName = name;
        node->GetChildren()[0]->AsStyleBun()->GetLink()->SetText(text);
        return node;
    }
    static QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }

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
        if (!b.startsWith("\xFF\xFE"))
            return QStringLiteral("<no mark>");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    }

    CModelTestApp app;
    CKSX* doc = nullptr;
    CM0102_FldFormat* fld = nullptr;
    CE60_Execution exec;
    std::vector<std::unique_ptr<CE64_NewDataRecord>> newRecords;
    std::vector<std::unique_ptr<CM0103_SampleDBRecord>> samples;
    std::unique_ptr<CE65_CreateOutDateCheckFile> checkFile;
};
