#pragma once
// The record number of a test pane and its first, previous, next and last moves, without widgets:
// the single-column test's record pane and the all-column test view's record pane share it.
// Numbers are 1-based over all data records of all input files; a test is possible only for
// 1 <= number <= total. A stored number above the total (the files shrank) starts at 1.
#include <QString>

class CM0101_OrgDB;

class CRecordNavigator {
public:
    void Load(int stored, int total);
    int Number() const { return m_nNumber; }
    int Total() const { return m_nTotal; }
    void SetNumber(int number) { m_nNumber = number; }
    // The typed text: 0 for an empty text, no number or one beyond int.
    void SetFromText(const QString& text);
    // The text the number box shows: empty for 0 and below.
    QString NumberText() const;
    bool CanTest() const { return m_nNumber >= 1 && m_nNumber <= m_nTotal; }

    void First() { m_nNumber = 1; }
    void Previous() { m_nNumber = m_nNumber < 2 ? 1 : m_nNumber - 1; }
    void Next() { m_nNumber = m_nNumber < m_nTotal ? m_nNumber + 1 : m_nTotal; }
    void Last() { m_nNumber = m_nTotal; }

    // The data records of all input files together, counted without reading a record.
    static int CountRecords(const CM0101_OrgDB& orgDB);

private:
    int m_nNumber = 1;
    int m_nTotal = 0;
};
