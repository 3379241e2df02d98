#pragma once
// A document for condition, row-selection and sort tests: columns of the field definitions,
// input files filled with records in memory, conditions and sort keys.
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M010101_Order.h"
#include "tests/model/ModelTestApp.h"

#include <QStringList>
#include <memory>
#include <vector>

class CConditionTestDocument {
public:
    explicit CConditionTestDocument(const QStringList& columns)
    {
        m_app.ResetDocument();
        m_pDoc = m_app.GetDocument();
        CM0102_FldFormat& format = *m_pDoc->m_pFileProcess->m_pFldFormat;
        for (const QString& column : columns)
            format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, column, int(format.m_aOrder.size()) + 1));
    }

    // An input file with these rows (one value per column); its records are numbered 1, 2, ...
    CM010101_Order& AddFile(const std::vector<QStringList>& rows)
    {
        CM0101_OrgDB& orgDB = *m_pDoc->m_pFileProcess->m_pOrgDB;
        orgDB.AddOrder(QStringLiteral("/tmp/input%1.txt").arg(orgDB.m_aOrder.size() + 1));
        CM010101_Order& order = *orgDB.m_aOrder.back();
        for (const QStringList& row : rows)
            order.AddRecord(row);
        return order;
    }

    // Every record of every input file, in file order.
    CM010101_RecordList AllRecords() const { return m_pDoc->m_pFileProcess->m_pOrgDB->GetAllRecords(); }

    CModelTestApp m_app;
    CKSX* m_pDoc = nullptr;
};
