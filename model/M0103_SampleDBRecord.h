#pragma once
// A sample row (title, minimum, average or maximum) in the form of an input record, so the engines
// read sample rows and input rows alike: its values are one row of a store of its own, and it
// reads as a record (kind 2). Its record number is 0 until a run gives it one.
#include "model/M010101_DBRecord.h"

class CM0103_SampleDB;

class CM0103_SampleDBRecord {
public:
    explicit CM0103_SampleDBRecord(CM0103_SampleDB* owner) : m_pOwner(owner) { m_store.BeginRow(); }
    CM0103_SampleDBRecord(const CM0103_SampleDBRecord&) = delete;
    CM0103_SampleDBRecord& operator=(const CM0103_SampleDBRecord&) = delete;

    // The row as a record, valid while this object is.
    CM010101_DBRecord AsRecord() const { return CM010101_DBRecord(&m_store, 0); }
    operator CM010101_DBRecord() const { return AsRecord(); }

    int GetFieldCount() const { return AsRecord().GetFieldCount(); }
    QStringView GetFieldView(int index) const { return AsRecord().GetFieldView(index); }
    QString GetValue(int index) const { return AsRecord().GetValue(index); }
    int GetDBRecNum() const { return m_store.FirstNumber(); }
    void SetDBRecNum(int number) { m_store.SetFirstNumber(number); }
    // Appends a value.
    void AddField(const QString& value) { m_store.AppendValue(value); }
    // Drops every value.
    void RemoveAll()
    {
        m_store.Reset();
        m_store.BeginRow();
    }

    CM0103_SampleDB* m_pOwner;

private:
    CM010101_FieldStore m_store{CM010101_DBRecord::kSample, nullptr, 0};
};
