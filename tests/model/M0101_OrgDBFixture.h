#pragma once
// A style sheet in memory whose input databases and field definitions a test sets up, with an
// application whose boxes are quiet and recorded, and a program folder with its work folder.
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "platform/TextEncoding.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class OrgDBFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(m_app.Folder()).mkpath("usr/work")); }

    CM0101_OrgDB& OrgDB() { return *m_doc.m_pFileProcess->m_pOrgDB; }
    CM0102_FldFormat& Fields() { return *m_doc.m_pFileProcess->m_pFldFormat; }

    // Reads an "org_db" element given as XML text into the document.
    void ReadOrgDB(const QString& xml)
    {
        QString error;
        auto root = CXmlReader::Parse(xml, &error);
        ASSERT_TRUE(root) << error.toStdString();
        ASSERT_EQ(OrgDB().OpenKSX(*root), 0);
    }
    // Field definitions: names with their use order (0: not used).
    void SetFields(const QList<QPair<QString, int>>& fields)
    {
        Fields().m_aOrder.clear();
        for (const auto& [name, ksx] : fields) {
            Fields().m_aOrder.push_back(std::make_unique<CM010201_Order>(&Fields(), name, ksx));
            Fields().m_aOrder.back()->m_nNum = int(Fields().m_aOrder.size());
        }
    }
    QStringList FieldNames()
    {
        QStringList names;
        for (const auto& o : Fields().m_aOrder)
            names << o->m_strName;
        return names;
    }
    // Writes a file into the program folder: UTF-8 text as Shift-JIS.
    QString WriteSjis(const QString& name, const QString& text)
    {
        const QString path = m_app.Folder() + name;
        EXPECT_TRUE(WriteAllBytes(path, CTextEncoding::EncodeShiftJIS(text)));
        return path;
    }
    static QStringList Values(const CM010101_DBRecord& record)
    {
        QStringList values;
        for (int i = 0; i < record.GetFieldCount(); ++i)
            values << record.GetValue(i);
        return values;
    }
    static QList<QStringList> Rows(const CM010101_Order& order)
    {
        QList<QStringList> rows;
        for (int i = 0; i < order.GetRecordCount(); ++i)
            rows << Values(order.GetRecord(i));
        return rows;
    }
    QStringList Shown() const { return const_cast<CModelTestApp&>(m_app).Boxes().ShownTexts(); }

    CModelTestApp m_app;
    CKSX m_doc;
};
