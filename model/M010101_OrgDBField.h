#pragma once
// One value of a record, as a light handle: it only points at the characters, which the record's
// store keeps, and is valid while that store is.
#include <QString>
#include <QStringView>

class CM010101_OrgDBField {
public:
    explicit CM010101_OrgDBField(QStringView value) : m_value(value) {}

    QString GetValue() const { return m_value.toString(); }
    QStringView GetValueView() const { return m_value; }

private:
    QStringView m_value;
};
