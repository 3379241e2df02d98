#pragma once
// What statement and condition nodes share: a name and the link to their definition, either as
// its own node ("contents" = the id) or as a shortcut ("linkto" = the id).
#include "model/M0500_StyleItem.h"
#include "platform/XmlElement.h"

#include <QString>

template <class TDefinition>
class CM0500_LinkedItem : public CM0500_StyleItem {
public:
    // The node takes the definition as its own, or as a shortcut.
    void SetLink(TDefinition* definition, bool shortcut)
    {
        m_pLink = definition;
        const int id = definition ? definition->GetId() : 0;
        m_nContents = shortcut ? 0 : id;
        m_nLinkTo = shortcut ? id : 0;
    }
    TDefinition* GetLink() const { return m_pLink; }
    bool IsShortcut() const { return m_nContents <= 0 && m_nLinkTo > 0; }

    QString m_strName;
    int m_nContents = 0;
    int m_nLinkTo = 0;
    TDefinition* m_pLink = nullptr;

protected:
    CM0500_LinkedItem(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent, short type) : CM0500_StyleItem(parent, type)
    {
        m_pFlow = flow;
        TakeItemId();
    }
    // A copy of the source's name and link, as its own node or as a shortcut; no children.
    CM0500_LinkedItem(const CM0500_LinkedItem& source, CM0500_StyleItem* parent, bool shortcut)
        : CM0500_LinkedItem(source.m_pFlow, parent, source.m_nType)
    {
        m_strName = source.m_strName;
        SetLink(source.m_pLink, shortcut);
    }

    void ReadLinkAttributes(const CXmlElement& node, bool treeState)
    {
        m_strName = GetAttribute(node, QStringLiteral("name"));
        m_nContents = ReadInt(GetAttribute(node, QStringLiteral("contents")));
        m_nLinkTo = ReadInt(GetAttribute(node, QStringLiteral("linkto")));
        ReadTreeState(node, treeState);
    }
    void WriteLinkAttributes(CXmlElement& element, bool treeState) const
    {
        element.SetAttribute(QStringLiteral("name"), m_strName);
        if (m_nContents > 0)
            element.SetAttribute(QStringLiteral("contents"), WriteInt(m_nContents));
        if (m_nLinkTo > 0)
            element.SetAttribute(QStringLiteral("linkto"), WriteInt(m_nLinkTo));
        WriteTreeState(element, treeState);
    }
};
