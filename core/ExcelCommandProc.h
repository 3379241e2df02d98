#pragma once
// The sheet names of a workbook, in workbook order, for the dialogs that let the user pick one.
#include <QString>
#include <QStringList>

class CExcelCommandProc {
public:
    explicit CExcelCommandProc(const QString& bookPath);
    virtual ~CExcelCommandProc() = default;

    // Appends the names to the list. 0 success, 1 failure (logged; the list is left as it was).
    int GetSheetNames();
    const QStringList& GetSheetNameList() const { return m_arySheetNames; }

private:
    QString m_strBookPath;
    QStringList m_arySheetNames;
};
