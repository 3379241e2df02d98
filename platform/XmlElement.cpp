/*
 * Builds, searches, copies, compares and frees a tree in which each element owns its child
 * elements through heap pointers. The append methods add at the end of one node list, so the order
 * of calls is the document order that the lookups and the comparison rely on. An element returned
 * by reference stays at its address while siblings are added, but dies with its parent or when the
 * parent's children are cleared.
 */
#include "platform/XmlElement.h"

CXmlElement::CXmlElement(const QString& name) : m_name(name) {}

CXmlElement::CXmlElement(const CXmlElement& other) : m_name(other.m_name), m_attributes(other.m_attributes)
{
    m_children.reserve(other.m_children.size());
    for (const Node& n : other.m_children) {
        // The copy constructor runs again for each nested element, so copying uses stack in
        // proportion to depth, unlike destruction.
        if (n.kind == NodeKind::Element)
            m_children.push_back({n.kind, QString(), std::make_unique<CXmlElement>(*n.element)});
        else
            m_children.push_back({n.kind, n.text, nullptr});
    }
}

CXmlElement& CXmlElement::operator=(const CXmlElement& other)
{
    if (this != &other) {
        // The copy is complete before the old children are freed, so other may be an element
        // inside this tree.
        CXmlElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CXmlElement::~CXmlElement()
{
    // For a chain a > b > c, a's destructor queues b; b is popped, hands c to the queue and is
    // freed childless, so destructor calls never nest deeply.
    std::vector<std::unique_ptr<CXmlElement>> pending;
    auto takeChildren = [&pending](std::vector<Node>& children) {
        for (Node& n : children)
            if (n.element)
                pending.push_back(std::move(n.element));
    };
    takeChildren(m_children);
    while (!pending.empty()) {
        std::unique_ptr<CXmlElement> element = std::move(pending.back());
        pending.pop_back();
        takeChildren(element->m_children);
    } // each element goes without element children of its own
}

QString CXmlElement::Attribute(const QString& name) const
{
    for (const auto& a : m_attributes)
        if (a.first == name)
            return a.second;
    return {};
}

// Tells an attribute set to an empty value from an absent one, which Attribute() cannot.
bool CXmlElement::HasAttribute(const QString& name) const
{
    for (const auto& a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

void CXmlElement::SetAttribute(const QString& name, const QString& value)
{
    for (auto& a : m_attributes) {
        if (a.first == name) {
            a.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

CXmlElement& CXmlElement::AppendElement(const QString& name)
{
    m_children.push_back({NodeKind::Element, QString(), std::make_unique<CXmlElement>(name)});
    return *m_children.back().element;
}

// The copy is made before the list grows, so an element can be appended to itself.
CXmlElement& CXmlElement::AppendElement(const CXmlElement& copy)
{
    m_children.push_back({NodeKind::Element, QString(), std::make_unique<CXmlElement>(copy)});
    return *m_children.back().element;
}

void CXmlElement::AppendText(const QString& text) { m_children.push_back({NodeKind::Text, text, nullptr}); }

void CXmlElement::AppendComment(const QString& text) { m_children.push_back({NodeKind::Comment, text, nullptr}); }

std::vector<const CXmlElement*> CXmlElement::Elements() const
{
    std::vector<const CXmlElement*> out;
    for (const Node& n : m_children)
        if (n.kind == NodeKind::Element)
            out.push_back(n.element.get());
    return out;
}

const CXmlElement* CXmlElement::FirstElement(const QString& name) const
{
    for (const Node& n : m_children)
        if (n.kind == NodeKind::Element && n.element->Name() == name)
            return n.element.get();
    return nullptr;
}

QString CXmlElement::Text() const
{
    QString out;
    for (const Node& n : m_children)
        if (n.kind == NodeKind::Text)
            out += n.text;
    return out;
}

// Order counts: a="1" b="2" differs from b="2" a="1". Comments are compared as well.
bool CXmlElement::operator==(const CXmlElement& other) const
{
    if (m_name != other.m_name || m_attributes != other.m_attributes || m_children.size() != other.m_children.size())
        return false;
    for (size_t i = 0; i < m_children.size(); ++i) {
        const Node& a = m_children[i];
        const Node& b = other.m_children[i];
        if (a.kind != b.kind)
            return false;
        if (a.kind == NodeKind::Element ? !(*a.element == *b.element) : a.text != b.text)
            return false;
    }
    return true;
}
