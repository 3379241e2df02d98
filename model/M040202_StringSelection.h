#pragma once
// A processed column's selection of characters: element "string_selection" with "from", "to"
// and "xtract". The range is applied first, then the extraction by position.
#include "model/M00_KSXElement.h"
#include "model/M04020201_From.h"
#include "model/M04020202_To.h"
#include "model/M04020203_Xtract.h"

#include <memory>

class CM0402_NewField;
class CXmlElement;

struct CStringSelectionValues {
    CRangeMarkValues from;
    CRangeMarkValues to;
    CXtractValues xtract;
};

class CM040202_StringSelection : public CM00_KSXElement {
public:
    explicit CM040202_StringSelection(CM0402_NewField* owner);
    // The copy's bounds belong to the copy.
    CM040202_StringSelection(const CM040202_StringSelection& other);
    CM040202_StringSelection& operator=(const CM040202_StringSelection&) = delete;
    ~CM040202_StringSelection() override;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromDialog(const CStringSelectionValues& values);
    CStringSelectionValues GetValues() const;

    CM0402_NewField* m_pParent;
    std::unique_ptr<CM04020201_From> m_pFrom;
    std::unique_ptr<CM04020202_To> m_pTo;
    std::unique_ptr<CM04020203_Xtract> m_pXtract;
};
