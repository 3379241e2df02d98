/*
 * Reads and writes the pair "test_db" and "record", where the first decides how the second is
 * understood: a sample word, a number or typed text. Only the member for the chosen data is read
 * or saved.
 */
#include "model/M0400_TestRecord.h"

#include "platform/XmlElement.h"

namespace {
const QList<QString> kTestDBWords = {QStringLiteral("sample_db"), QStringLiteral("original_db"), QStringLiteral("kb")};
const QList<QString> kSampleWords = {QStringLiteral("min"), QStringLiteral("ave"), QStringLiteral("max")};
} // namespace

void CM0400_TestRecord::OpenRecord(const CXmlElement& node, bool allowKb)
{
    const QString testDB = GetAttribute(node, QStringLiteral("test_db"));
    // A refused "kb" leaves m_nTestDB as it was, so on a new object "record" is then read as a
    // sample word.
    if (allowKb || testDB != kTestDBWords[kKeyboard])
        ReadChoice(testDB, kTestDBWords, m_nTestDB);
    // Must come after the choice above, which selects the member that receives the text.
    const QString record = GetAttribute(node, QStringLiteral("record"));
    if (m_nTestDB == kSampleDB)
        ReadChoice(record, kSampleWords, m_nSampleRecord);
    else if (m_nTestDB == kOriginalDB)
        m_nRecordNum = ReadInt(record);
    else if (m_nTestDB == kKeyboard)
        m_strKbText = record;
}

void CM0400_TestRecord::SaveRecord(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("test_db"), WriteChoice(m_nTestDB, kTestDBWords));
    QString record;
    if (m_nTestDB == kSampleDB)
        record = WriteChoice(m_nSampleRecord, kSampleWords);
    else if (m_nTestDB == kOriginalDB)
        record = WriteInt(m_nRecordNum);
    else if (m_nTestDB == kKeyboard)
        record = m_strKbText;
    element.SetAttribute(QStringLiteral("record"), record);
}
