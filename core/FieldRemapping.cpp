/*
 * Pairs style sheet definitions with file columns through two parallel lists: the same index in
 * m_aRow and m_aAssignment means the same row. The constructor fills both, SetAssignment changes
 * only the second, and BuildAnswer turns them into new definitions and a rename list.
 */
#include "core/FieldRemapping.h"

CFieldRemapping::CFieldRemapping(const SFieldRemapRequest& request) : m_request(request)
{
    QList<const CM010201_Order*> matched;
    QList<int> columns;
    if (request.definitions) {
        for (const auto& definition : *request.definitions) {
            if (definition->m_nKSX <= 0)
                continue;
            const int column = FindColumn(definition->m_strName);
            if (column < 0) {
                // The rows only borrow the definitions, so the request's list must keep them alive
                // as long as this object is used.
                m_aRow.append(definition.get());
            } else {
                matched.append(definition.get());
                columns.append(column);
            }
        }
    }
    // Must join in the same order as the rows below: two unmatched rows and one matched to column
    // 4 give -1, -1, 4.
    m_aAssignment = QList<int>(m_aRow.size(), -1) + columns;
    m_aRow += matched;
}

SFieldRemapAnswer CFieldRemapping::BuildAnswer() const
{
    SFieldRemapAnswer answer;
    answer.result = CFieldRemapService::kOk;
    for (qsizetype column = 0; column < m_request.titleNames.size(); ++column) {
        auto definition = std::make_unique<CM010201_Order>(m_request.fieldFormat, m_request.titleNames[column], 0);
        definition->m_nNum = int(column + 1);
        const qsizetype row = m_aAssignment.indexOf(int(column));
        if (row >= 0) {
            definition->m_nKSX = m_aRow[row]->m_nKSX;
            definition->m_aLayout = m_aRow[row]->m_aLayout;
        }
        answer.definitions.push_back(std::move(definition));
    }
    // Rows left without a column leave gaps in both orders.
    CM0102_FldFormat::Normalize(answer.definitions);
    for (qsizetype row = 0; row < m_aRow.size(); ++row) {
        const QString& old = m_aRow[row]->m_strName;
        answer.oldNames.append(old);
        answer.newNames.append(m_aAssignment[row] < 0 ? QStringLiteral("●") + old
                                                      : m_request.titleNames[m_aAssignment[row]]);
    }
    return answer;
}
