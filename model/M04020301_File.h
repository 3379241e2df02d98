#pragma once
// A conversion table of a processed column: element "file" under "conversion_table". It reads
// like a sort key's table and writes "sheet" before "encoding".
#include "model/M030100_ConvTableFile.h"

class CM040203_ConversionTable;

class CM04020301_File : public CM030100_ConvTableFile {
public:
    explicit CM04020301_File(CM040203_ConversionTable* owner);
    CM04020301_File(CM040203_ConversionTable* owner, const QString& path, short encoding);
    // Takes the owner of the source; the table is looked up again in the document's cache.
    CM04020301_File(const CM04020301_File& other);
    ~CM04020301_File() override;

    int OpenKSX(const CXmlElement& node) override;
    int Save(CXmlElement& element) const override;
    CKSX* GetDocument() const override;

    CM040203_ConversionTable* m_pParent;
};
