#pragma once
// A conversion table of a sort key: element "conversion_table" under "field".
#include "model/M030100_ConvTableFile.h"

class CM0301_Field;

class CM030101_ConversionTable : public CM030100_ConvTableFile {
public:
    explicit CM030101_ConversionTable(CM0301_Field* owner);
    // Takes the owner of the source; the table is looked up again in the owner's document.
    CM030101_ConversionTable(const CM030101_ConversionTable& other);
    CM030101_ConversionTable(CM0301_Field* owner, const QString& path, short encoding);
    ~CM030101_ConversionTable() override;

    // Attributes "num", "fname", "encoding", "sheet", and for an RDB table "rdb", "format",
    // "search_field", "replace_field", "first_record".
    int OpenKSX(const CXmlElement& node) override;
    int Save(CXmlElement& element) const override;
    CKSX* GetDocument() const override;

    CM0301_Field* m_pParent;
};
