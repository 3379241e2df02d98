/*
 * Reads, saves and copies a column's prefix and suffix as a pair by handing each step to the two
 * word objects. The constructor creates both, so a missing element simply leaves its word with an
 * empty text and a zero flag in a new object.
 */
#include "model/M040204_AdditionalWord.h"

#include "platform/XmlElement.h"

namespace {
const QString kPrefix = QStringLiteral("prefix");
const QString kSuffix = QStringLiteral("suffix");
} // namespace

CM040204_AdditionalWord::CM040204_AdditionalWord(CM0402_NewField* owner)
    : m_pParent(owner), m_pPrefix(std::make_unique<CM04020401_Prefix>(this)), m_pSuffix(std::make_unique<CM04020402_Suffix>(this))
{
}

CM040204_AdditionalWord::CM040204_AdditionalWord(const CM040204_AdditionalWord& other)
    : CM040204_AdditionalWord(other.m_pParent)
{
    // Only values are copied; the words made by the delegated constructor keep pointing to this
    // object. The owner is still the source's until the copying column changes it.
    SetFromDialog(other.GetValues());
}

CM040204_AdditionalWord::~CM040204_AdditionalWord() = default;

int CM040204_AdditionalWord::OpenKSX(const CXmlElement& node)
{
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (child->Name() == kPrefix)
            result = m_pPrefix->OpenKSX(*child);
        else if (child->Name() == kSuffix)
            result = m_pSuffix->OpenKSX(*child);
        // Unknown elements leave the result at 0 and are passed over.
        if (result != 0)
            return 1;
    }
    return 0;
}

int CM040204_AdditionalWord::Save(CXmlElement& element) const
{
    if (m_pPrefix->Save(element.AppendElement(kPrefix)) != 0)
        return 1;
    return m_pSuffix->Save(element.AppendElement(kSuffix));
}

void CM040204_AdditionalWord::SetFromDialog(const CAdditionalWordValues& values)
{
    m_pPrefix->SetFromDialog(values.prefix);
    m_pSuffix->SetFromDialog(values.suffix);
}
