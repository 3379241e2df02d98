#pragma once
// Checks of one read input file: that it is usable and still fits the field definitions. Each
// check gives 1 when the file fails (after its own message, where it has one) and 0 when it passes.
// Every message names the file (with its sheet), so a run over several inputs says which one.
// Built on the caller's stack for one file; it changes nothing in the document.
#include "model/M0102_FldFormat.h"

#include <QStringList>

class CM010101_Order;
class CM0101_OrgDB;

class CE13_CheckOrgDB {
public:
    // With the input databases and field definitions of the application's current document.
    CE13_CheckOrgDB(const CM010101_Order* order, int titleRec);
    CE13_CheckOrgDB(const CM010101_Order* order, int titleRec, const CM0101_OrgDB* orgDB,
                    const CM0102_FldFormat* fldFormat);
    virtual ~CE13_CheckOrgDB();
    CE13_CheckOrgDB(const CE13_CheckOrgDB&) = delete;
    CE13_CheckOrgDB& operator=(const CE13_CheckOrgDB&) = delete;

    int CheckRecordExisting();   // no data record: 235
    int CheckTitleRecord();      // title expected but missing: 233
    int CheckDelimiter();        // one column only (the caller shows 132)
    int CheckTitleFieldName();   // every title name empty: 225
    int CheckSameFieldName();    // a non-empty name twice: 227
    int CheckUsedField();        // a used definition has no column (the caller asks 136 / shows 297)
    // The used definitions' names that the title record lacks, in definition order, joined by "、"
    // (for the caller's 136 / 297).
    QString MissingUsedFields() const;
    // Title names differ from the definitions in number or order: asks 134 (296 in automatic
    // mode, failing); Yes rebuilds the copies in the file's column order.
    int CheckFieldOrder();
    int CheckSameFormat(const CM0102_FldFormat::OrderList& list); // the caller shows 348

    // The definition copies (rebuilt by an accepted CheckFieldOrder).
    const CM0102_FldFormat::OrderList& GetOrders() const { return m_aOrder; }

private:
    void CopyFldFormat();
    void DeleteOrders();
    QStringList TitleNames() const;
    QStringList MissingUsedNames() const;
    static bool SameNames(const QStringList& names, const CM0102_FldFormat::OrderList& list);

    const CM010101_Order* m_pOrder;
    int m_nTitleRec;
    const CM0101_OrgDB* m_pOrgDB;
    const CM0102_FldFormat* m_pFldFormat;
    CM0102_FldFormat::OrderList m_aOrder;
};
