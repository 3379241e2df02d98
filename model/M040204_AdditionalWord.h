/*
 * Declares the pair of added words together with the value struct that carries both to and from
 * the dialog in one piece.
 */
#pragma once
// A processed column's prefix and suffix: element "additional_word".
#include "model/M00_KSXElement.h"
#include "model/M04020401_Prefix.h"
#include "model/M04020402_Suffix.h"

#include <memory>

class CM0402_NewField;
class CXmlElement;

struct CAdditionalWordValues {
    CWordValues prefix;
    CWordValues suffix;
};

class CM040204_AdditionalWord : public CM00_KSXElement {
public:
    explicit CM040204_AdditionalWord(CM0402_NewField* owner);
    // The copy's prefix and suffix belong to the copy.
    CM040204_AdditionalWord(const CM040204_AdditionalWord& other);
    // Without assignment, a column replaces the whole object by a copy, as PasteParts does.
    CM040204_AdditionalWord& operator=(const CM040204_AdditionalWord&) = delete;
    ~CM040204_AdditionalWord() override;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromDialog(const CAdditionalWordValues& values);
    CAdditionalWordValues GetValues() const { return {m_pPrefix->GetValues(), m_pSuffix->GetValues()}; }

    // A back pointer that is not owned; after copying, the new column has to set it to itself.
    CM0402_NewField* m_pParent;
    std::unique_ptr<CM04020401_Prefix> m_pPrefix;
    std::unique_ptr<CM04020402_Suffix> m_pSuffix;
};
