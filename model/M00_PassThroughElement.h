#pragma once
// Holds an element whose class is not built yet exactly as it was read (attributes, children,
// comments) and writes it back unchanged, so a style sheet round-trips without losing it.
// A section class replaces its holder once it exists.
#include "model/M00_KSXElement.h"
#include "platform/XmlElement.h"

#include <optional>

class CM00_PassThroughElement : public CM00_KSXElement {
public:
    explicit CM00_PassThroughElement(const QString& name) : m_name(name) {}

    const QString& GetName() const { return m_name; }
    // True once an element was read.
    bool IsRead() const { return m_read.has_value(); }
    const CXmlElement* GetRead() const { return m_read ? &*m_read : nullptr; }

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

private:
    QString m_name;
    std::optional<CXmlElement> m_read;
};
