#pragma once
// One value of a record, as a light handle: the record keeps the characters, the handle only
// points at them and is valid while the record is.
#include <QString>
#include <QStringView>

class CM010101_DBRecord;

class CM010101_OrgDBField {
public:
    CM010101_OrgDBField(const CM010101_DBRecord* owner, QStringView value) : m_pOwner(owner), m_value(value) {}

    QString GetValue() const { return m_value.toString(); }
    QStringView GetValueView() const { return m_value; }
    const CM010101_DBRecord* GetOwner() const { return m_pOwner; }

private:
    const CM010101_DBRecord* m_pOwner;
    QStringView m_value;
};
