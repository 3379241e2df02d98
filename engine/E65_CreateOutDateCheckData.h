#pragma once
// One output record of the check sheet: the columns it wrote and the statements that wrote them.
#include <QString>

class CM010101_DBRecord;

class CE65_CreateOutDateCheckData {
public:
    explicit CE65_CreateOutDateCheckData(CM010101_DBRecord* record);
    virtual ~CE65_CreateOutDateCheckData();

    void AddFieldStyle(const QString& column, const QString& statement);
    int GetFieldCount(const QString& column) const;
    QString GetFieldStyles(const QString& column) const;

    CM010101_DBRecord* m_pRecord;
};
