/*
 * Opens the workbook anew on each GetSheetNames call and adds its sheet names to a list kept in
 * the object, so a second call adds them again.
 */
#include "core/ExcelCommandProc.h"

#include "core/TraceLog.h"
#include "platform/SheetWorkbook.h"

CExcelCommandProc::CExcelCommandProc(const QString& bookPath) : m_strBookPath(bookPath) {}

int CExcelCommandProc::GetSheetNames()
{
    QString error;
    const auto book = CSheetWorkbook::Open(m_strBookPath, &error);
    if (!book) {
        ZWT_LOG(1, QStringLiteral("CExcelCommandProc::GetSheetNames() [ERROR] workbook %1 cannot be read: %2")
                       .arg(m_strBookPath, error));
        return 1;
    }
    m_arySheetNames << book->SheetNames();
    return 0;
}
