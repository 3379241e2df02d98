#pragma once
// Element "xml_field": the column reference template of style statements. The texts before and
// after its "%field_name%" are the start and end of a column tag.
#include "core/ZWTINI.h"
#include "model/M09_TagTemplateElement.h"

class CM0908_XMLField : public CM09_TagTemplateElement {
public:
    explicit CM0908_XMLField(CM00_KSXElement* parent)
        : CM09_TagTemplateElement(parent, Settings().GetXmlFieldComment())
    {
    }
    QString GetTagStart() const { return GetComment().section(Token(), 0, 0); }
    QString GetTagEnd() const
    {
        const QString c = GetComment();
        const qsizetype at = c.indexOf(Token());
        return at < 0 ? QString() : c.mid(at + Token().size());
    }

private:
    static QString Token() { return QStringLiteral("%field_name%"); }
};
