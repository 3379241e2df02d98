#pragma once
// A legacy binary workbook (.xls), read through FreeXL. Its dates arrive without their format,
// so they are shown in the locale's short date ("2024/1/5"), date and time ("2024/1/5 13:05")
// and time ("13:05:00") forms.
#include "platform/SheetWorkbook.h"

class CXlsWorkbook : public CSheetWorkbook {
public:
    CXlsWorkbook() = default;
    ~CXlsWorkbook() override;
    CXlsWorkbook(const CXlsWorkbook&) = delete;
    CXlsWorkbook& operator=(const CXlsWorkbook&) = delete;

    int Load(const QString& path); // 0 success, 1 failure with ErrorText()

    QStringList SheetNames() const override { return m_names; }
    int ReadSheet(int index, const RowSink& sink) override;

private:
    const void* m_handle = nullptr;
    QStringList m_names;
    bool m_date1904 = false;
};
