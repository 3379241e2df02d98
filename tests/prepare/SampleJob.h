#pragma once
// In-memory jobs for the sample creation tests: columns of the field definitions, input files
// filled with records, and the UTF-16 files the engines write read back as text.
#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace samplejob {

// A column with its use order (below 1: not used) and typesetting positions ("1,3").
inline CM010201_Order& AddColumn(CKSX& doc, const QString& name, int ksx = 1, const QString& layout = QString())
{
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, name, ksx));
    CM010201_Order& order = *fields.m_aOrder.back();
    order.m_nNum = int(fields.m_aOrder.size());
    order.ParseLayoutList(layout);
    return order;
}

// An input file whose records hold these values (a row may be shorter than the columns).
inline CM010101_Order& AddFile(CKSX& doc, const QList<QStringList>& rows, const QString& path = QString())
{
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    orgDB.m_aOrder.push_back(std::make_unique<CM010101_Order>(&orgDB));
    CM010101_Order& file = *orgDB.m_aOrder.back();
    file.m_strFName = path;
    file.m_nNum = int(orgDB.m_aOrder.size());
    for (const QStringList& row : rows)
        file.AddRecord(row);
    return file;
}

// One value per record.
inline QList<QStringList> Column(const QStringList& values)
{
    QList<QStringList> rows;
    for (const QString& v : values)
        rows.append(QStringList{v});
    return rows;
}

// The text after FF FE; "<no mark>" when the mark is missing, "<none>" when there is no file.
inline QString ReadText(const QString& path)
{
    if (!QFile::exists(path))
        return QStringLiteral("<none>");
    const QByteArray bytes = ReadAllBytes(path);
    if (!bytes.startsWith(CUtf16TextFile::Bom()))
        return QStringLiteral("<no mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

inline QStringList ReadLines(const QString& path)
{
    QStringList lines = ReadText(path).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// "name=value" per field of a stored sample record.
inline QStringList Fields(const CM0103_Record& record)
{
    QStringList out;
    for (int i = 0; i < record.GetFieldCount(); ++i)
        out << record.GetField(i).m_strName + u'=' + record.GetField(i).m_strValue;
    return out;
}

} // namespace samplejob
