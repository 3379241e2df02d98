#pragma once
// A conversion table built in memory for engine tests: a reference with its loaded table
// attached, rows and script as loading a file would give them.
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct CConvTableInMemory {
    using Rows = std::vector<std::pair<QString, QString>>;

    CConvTableInMemory(const QString& form, const Rows& rows, short rdb = 0,
                       const QString& name = QStringLiteral("/tables/test.txt"))
    {
        m_reference.m_strFName = name;
        m_reference.m_strForm = form;
        m_reference.m_nRdb = rdb;
        m_table = std::make_unique<CM030100_ConvTable>(m_reference, true);
        for (const auto& [search, replace] : rows)
            m_table->m_aRecords.push_back(std::make_unique<CM030100_ConvTableRecord>(m_table.get(), search, replace));
        m_table->m_strScript = CM030100_ConvTable::BuildScriptText(form, m_table->m_aRecords);
        m_reference.m_pTable = m_table.get();
    }
    CM030100_ConvTableFile* Reference() { return &m_reference; }

    CM030100_ConvTableFile m_reference;
    std::unique_ptr<CM030100_ConvTable> m_table;
};
