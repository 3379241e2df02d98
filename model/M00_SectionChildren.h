#pragma once
// Load and save of a section made of a fixed list of named child elements, each written after its
// comment. `withChild(name, f)` calls `f` on the child of that name and returns its result (0 for a
// name it does not know, so elements of a later version are skipped on load).
#include "platform/XmlElement.h"

#include <QString>
#include <span>

struct CM00_SectionChild {
    const char16_t* comment; // null: none
    const char16_t* name;
};

template <typename WithChild>
int OpenSectionChildren(const CXmlElement& node, WithChild&& withChild)
{
    for (const CXmlElement* child : node.Elements())
        if (withChild(child->Name(), [&](auto& c) { return c.OpenKSX(*child); }) != 0)
            return 1;
    return 0;
}

template <typename WithChild>
int SaveSectionChildren(CXmlElement& element, std::span<const CM00_SectionChild> children, WithChild&& withChild)
{
    for (const CM00_SectionChild& s : children) {
        const QString name = QString::fromUtf16(s.name);
        if (s.comment)
            element.AppendComment(QString::fromUtf16(s.comment));
        CXmlElement& child = element.AppendElement(name);
        if (withChild(name, [&](auto& c) { return c.Save(child); }) != 0)
            return 1;
    }
    return 0;
}
