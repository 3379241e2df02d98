#pragma once
// One element of a small XML tree: name, attributes in document order, and child nodes
// (elements, texts and comments) in document order. Shared by the style sheet, the clipboard
// copies and the undo snapshot; CXmlReader builds it, CXmlWriter writes it.
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class CXmlElement {
public:
    enum class NodeKind { Element, Text, Comment };
    struct Node {
        NodeKind kind;
        QString text;                          // text or comment
        std::unique_ptr<CXmlElement> element;  // element
    };
    using AttributePair = std::pair<QString, QString>;

    explicit CXmlElement(const QString& name);
    CXmlElement(const CXmlElement& other);
    CXmlElement& operator=(const CXmlElement& other);
    CXmlElement(CXmlElement&&) noexcept = default;
    CXmlElement& operator=(CXmlElement&&) noexcept = default;
    ~CXmlElement(); // iterative: a deep tree never exhausts the stack

    const QString& Name() const { return m_name; }

    const QList<AttributePair>& Attributes() const { return m_attributes; }
    // The value of the attribute with exactly this name (case-sensitive); empty when absent.
    QString Attribute(const QString& name) const;
    bool HasAttribute(const QString& name) const;
    // Replaces the value of an existing attribute in place, or appends a new one.
    void SetAttribute(const QString& name, const QString& value);
    // Appends without looking for the name: for a reader whose parser refuses repeated names.
    void AppendAttribute(const QString& name, const QString& value) { m_attributes.append({name, value}); }

    const std::vector<Node>& Children() const { return m_children; }
    CXmlElement& AppendElement(const QString& name);
    CXmlElement& AppendElement(const CXmlElement& copy);
    void AppendText(const QString& text);
    void AppendComment(const QString& text);
    void ClearChildren() { m_children.clear(); }

    // The element children, in order.
    std::vector<const CXmlElement*> Elements() const;
    // The first element child of that name, or null.
    const CXmlElement* FirstElement(const QString& name) const;
    // The text children joined.
    QString Text() const;

    bool operator==(const CXmlElement& other) const;

private:
    QString m_name;
    QList<AttributePair> m_attributes;
    std::vector<Node> m_children;
};
