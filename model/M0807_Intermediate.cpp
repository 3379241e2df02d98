/*
 * Holds the settings of one intermediate file. The kind given at construction picks the defaults
 * from the settings and also the process word that marks its element. Reading compares that word
 * first, so several objects can be offered the same element and only one of the matching kind
 * takes it.
 */
#include "model/M0807_Intermediate.h"

#include "core/ZWTINI.h"
#include "model/M08_Encoding.h"
#include "platform/XmlElement.h"

CM0807_Intermediate::CM0807_Intermediate(CM00_KSXElement* parent, short kind) : m_pParent(parent), m_nKind(kind)
{
    const CZWTINI& ini = Settings();
    switch (kind) {
    case 0:
        m_nOutput = short(ini.GetIntermediateRecordSelectionOutput());
        m_strFName = ini.MakeAbsolutePath(ini.GetIntermediateRecordSelectionFName());
        break;
    case 1:
        m_nOutput = short(ini.GetIntermediateSortFileOutput());
        m_strFName = ini.MakeAbsolutePath(ini.GetIntermediateSortFileFName());
        break;
    default:
        m_nOutput = short(ini.GetIntermediateStringConversionOutput());
        m_strFName = ini.MakeAbsolutePath(ini.GetIntermediateStringConversionFName());
        break;
    }
}

QString CM0807_Intermediate::ProcessText() const
{
    static const char16_t* const kTexts[] = {u"record_selection", u"sort_file", u"string_conversion"};
    // The kind indexes the table directly, so it must be 0, 1 or 2, in the order of the
    // constructor's cases.
    return QString::fromUtf16(kTexts[m_nKind]);
}

int CM0807_Intermediate::OpenKSX(const CXmlElement& node)
{
    // Another kind's element counts as success, because the execution section offers each one to
    // its entries in turn.
    if (GetAttribute(node, QStringLiteral("process")) != ProcessText())
        return 0;
    ReadFlag(GetAttribute(node, QStringLiteral("output")), m_nOutput);
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    // True admits the whole word table, so "UTF-8" gives 5 here.
    M08_Encoding::Read(GetAttribute(node, QStringLiteral("encoding")), m_nEncoding, true);
    return 0;
}

int CM0807_Intermediate::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("process"), ProcessText());
    element.SetAttribute(QStringLiteral("output"), WriteFlag(m_nOutput));
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("encoding"), M08_Encoding::Write(m_nEncoding));
    return 0;
}

bool CM0807_Intermediate::SetFromDialog(short output, const QString& fname)
{
    // Compared before the assignments, after which nothing would differ.
    const bool changed = output != m_nOutput || fname != m_strFName;
    m_nOutput = output;
    m_strFName = fname;
    return changed;
}
