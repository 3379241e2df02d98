/*
 * Keeps one reference to a conversion table: where the file is, how to read it, and the texts that
 * describe it to the user. Its values come from XML attributes, a dialog or a path, and
 * SetTableInfo then derives the name, folder, contents and form, reading the file's header lines
 * unless the table is RDB. LoadTable comes after that, because a new table copies these values and
 * builds its script by the form. The loaded table belongs to the document's cache and may be
 * shared by several references, so m_pTable only points to it and the row getters read through it.
 */
#include "model/M030100_ConvTableFile.h"

#include "core/Decryption.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/ReadSVFile2.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "model/ConvTableDialogValues.h"
#include "model/KSX.h"
#include "model/M030100_ConvTable.h"
#include "platform/TextEncoding.h"
#include "platform/XmlElement.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <stdexcept>

const QString CM030100_ConvTableFile::kFormRdb = QStringLiteral("RDB 形式");
const QString CM030100_ConvTableFile::kFormStandard = QStringLiteral("標準形式");
const QString CM030100_ConvTableFile::kFormH1 = QStringLiteral("h1形式");
const QString CM030100_ConvTableFile::kFormPl = QStringLiteral("pl形式");

namespace {
// A word's position is its code in m_nFormat (xls 0, tsv 1, csv 2), so the order must stay in step
// with the kFormat constants.
const QList<QString> kFormatWords = {QStringLiteral("xls"), QStringLiteral("tsv"), QStringLiteral("csv")};
const QString kTitle = QStringLiteral("#タイトル：");
const QString kLogic = QStringLiteral("#logic=\"");

// The encoding codes that have a name in the style sheet: 0 and 2 to 6.
void ReadEncoding(const QString& text, short& code)
{
    // A missing attribute keeps the caller's code and is never compared with code 1, which has no
    // name. An unknown name keeps it too.
    if (text.isEmpty())
        return;
    for (short c = 0; c <= 6; ++c)
        if (CTextEncoding::CodeName(c) == text) {
            code = c;
            return;
        }
}

// The number its leading decimal digits give; 0 when it starts with no digit.
int LeadingDigits(QStringView text)
{
    long long value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the value cannot overflow: it is at most 2147483647 before
        // the next step, which gives 21474836479 at most. "12a" gives 12, and "2147483648" gives
        // 2147483647.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return int(value);
}

// The text between `key` (which ends with a double quote) and the next double quote; null when
// the key is absent or the quote is not closed.
QString QuotedAfter(const QString& line, const QString& key)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return QString();
    // The key's own closing character is the opening quote, so the value starts right after it:
    // #logic="pl" gives pl.
    const qsizetype begin = at + key.size();
    const qsizetype end = line.indexOf(u'"', begin);
    return end < 0 ? QString() : line.mid(begin, end - begin);
}

// Deletes the decrypted work copy on whichever return path ReadHeader takes. It cannot be copied,
// since a second guard would delete the file while the first still needs it.
class CRemoveOnExit {
public:
    explicit CRemoveOnExit(const QString& path) : m_path(path) {}
    ~CRemoveOnExit()
    {
        if (QFileInfo::exists(m_path))
            QFile::remove(m_path);
    }
    CRemoveOnExit(const CRemoveOnExit&) = delete;
    CRemoveOnExit& operator=(const CRemoveOnExit&) = delete;

private:
    QString m_path;
};
} // namespace

CM030100_ConvTableFile::CM030100_ConvTableFile() = default;

CM030100_ConvTableFile::CM030100_ConvTableFile(const CM030100_ConvTableFile& other)
    : CM00_KSXElement(other),
      m_nNum(other.m_nNum),
      m_strFName(other.m_strFName),
      m_strSheet(other.m_strSheet),
      m_nEncoding(other.m_nEncoding),
      m_nRdb(other.m_nRdb),
      m_nFormat(other.m_nFormat),
      m_nSearchField(other.m_nSearchField),
      m_nReplaceField(other.m_nReplaceField),
      m_nFirstRecord(other.m_nFirstRecord),
      m_strName(other.m_strName),
      m_strContents(other.m_strContents),
      m_strForm(other.m_strForm),
      m_strFolder(other.m_strFolder)
{
    // The table pointer is not taken from the other reference but looked up in the cache by the
    // values just copied, which is why this runs after the member initializers.
    if (CKSX* document = CM030100_ConvTableFile::GetDocument())
        m_pTable = document->FindConvTable(*this);
}

CM030100_ConvTableFile::CM030100_ConvTableFile(const QString& path, short encoding)
    : m_strFName(path), m_nEncoding(encoding)
{
}

CM030100_ConvTableFile::~CM030100_ConvTableFile() = default;

// Reading and writing of the common attributes goes through OpenAttributes and SaveAttributes;
// these two report success and touch nothing.
int CM030100_ConvTableFile::OpenKSX(const CXmlElement&) { return 0; }

int CM030100_ConvTableFile::Save(CXmlElement&) const { return 0; }

// Leaves the number, the display texts and the attached table as they were, so SetTableInfo and
// then LoadTable have to follow before those match the new values.
void CM030100_ConvTableFile::SetFromDialog(const CConvTableDialogValues& dialog)
{
    m_strFName = dialog.fname;
    m_strSheet = dialog.sheet;
    m_nEncoding = dialog.encoding;
    m_nRdb = dialog.rdb;
    m_nFormat = dialog.format;
    m_nSearchField = dialog.searchField;
    m_nReplaceField = dialog.replaceField;
    m_nFirstRecord = dialog.firstRecord;
}

CKSX* CM030100_ConvTableFile::GetDocument() const
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}

// Only the path used for file access has its backslashes turned; m_strFName stays as entered, for
// messages and for saving.
QString CM030100_ConvTableFile::GetFilePath() const { return QString(m_strFName).replace(u'\\', u'/'); }

bool CM030100_ConvTableFile::IsTableFileExisting() const
{
    return !m_strFName.isEmpty() && QFileInfo(GetFilePath()).isFile();
}

void CM030100_ConvTableFile::ReportMissingFile() const
{
    // A path that does not pass this check ends here, without the missing-file message.
    if (CheckFileReachable(m_strFName) != 0)
        return;
    if (IsRdbExcel())
        CMessageAlert(nullptr, 350, 349, MessageType::kError, m_strFName, m_strSheet);
    else
        CMessageAlert(nullptr, 352, 351, MessageType::kError, m_strFName);
}

int CM030100_ConvTableFile::OpenAttributes(const CXmlElement& node)
{
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    m_strSheet = GetAttribute(node, QStringLiteral("sheet"));
    ReadEncoding(GetAttribute(node, QStringLiteral("encoding")), m_nEncoding);
    // The format, columns and first record are read only for an RDB table. Other tables get their
    // columns from the header of the table file, in ReadHeaderLogic.
    if (GetAttribute(node, QStringLiteral("rdb")) == u"yes") {
        m_nRdb = 1;
        ReadChoice(GetAttribute(node, QStringLiteral("format")), kFormatWords, m_nFormat);
        m_nSearchField = ReadInt(GetAttribute(node, QStringLiteral("search_field")));
        m_nReplaceField = ReadInt(GetAttribute(node, QStringLiteral("replace_field")));
        m_nFirstRecord = ReadInt(GetAttribute(node, QStringLiteral("first_record")));
    }
    return 0;
}

void CM030100_ConvTableFile::SaveAttributes(CXmlElement& element, bool sheetFirst) const
{
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    const QString encoding = CTextEncoding::CodeName(m_nEncoding);
    // Changes only the order in which the two attributes are set, not their values.
    if (sheetFirst) {
        element.SetAttribute(QStringLiteral("sheet"), m_strSheet);
        element.SetAttribute(QStringLiteral("encoding"), encoding);
    } else {
        element.SetAttribute(QStringLiteral("encoding"), encoding);
        element.SetAttribute(QStringLiteral("sheet"), m_strSheet);
    }
    // The columns of other tables are not saved here, as SetTableInfo can read them from the
    // file's header again.
    if (m_nRdb != 1)
        return;
    element.SetAttribute(QStringLiteral("rdb"), QStringLiteral("yes"));
    element.SetAttribute(QStringLiteral("format"), WriteChoice(m_nFormat, kFormatWords));
    element.SetAttribute(QStringLiteral("search_field"), WriteInt(m_nSearchField));
    element.SetAttribute(QStringLiteral("replace_field"), WriteInt(m_nReplaceField));
    element.SetAttribute(QStringLiteral("first_record"), WriteInt(m_nFirstRecord));
}

namespace {
QString FileAndSheet(const QString& fileName, const QString& sheet)
{
    // Both parts are filled in by one arg call, so a "%2" within a file name is not taken for a
    // placeholder. a.xls with sheet S1 gives "a.xls：S1".
    return sheet.isEmpty() ? fileName : QStringLiteral("%1：%2").arg(fileName, sheet);
}
} // namespace

QString CM030100_ConvTableFile::GetDisplayName() const
{
    if (!m_strName.isEmpty())
        return m_strName;
    // Either separator may come last. With none, both searches give -1, the cut is 0 and the whole
    // path is the name.
    const qsizetype cut = std::max(m_strFName.lastIndexOf(u'/'), m_strFName.lastIndexOf(u'\\')) + 1;
    return FileAndSheet(m_strFName.mid(cut), m_strSheet);
}

int CM030100_ConvTableFile::SetTableInfo()
{
    ZWT_TRACE("CM030100_ConvTableFile::SetTableInfo");
    // For C:\tab/a.tsv the last separator is at 6, so the cut is 7: the name is a.tsv, and the
    // folder keeps its final separator.
    const qsizetype cut = std::max(m_strFName.lastIndexOf(u'/'), m_strFName.lastIndexOf(u'\\')) + 1;
    m_strName = FileAndSheet(m_strFName.mid(cut), m_strSheet);
    m_strFolder = m_strFName.left(cut);
    // An RDB table is described by its settings alone, so this succeeds even when the file is
    // missing.
    if (m_nRdb == 1) {
        m_strContents = QStringLiteral("RDB 対応、検索列：%1、置換列：%2、対象行：%3～")
                            .arg(m_nSearchField)
                            .arg(m_nReplaceField)
                            .arg(m_nFirstRecord);
        m_strForm = kFormRdb;
        return 0;
    }
    const int result = ReadHeader();
    // Applies after a failed read as well, so the form is not left empty; BuildScriptText makes no
    // script for an empty form.
    if (m_strForm.isEmpty())
        m_strForm = kFormStandard;
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CM030100_ConvTableFile::ReadHeader()
{
    if (!IsTableFileExisting())
        return 1;
    const QString source = GetFilePath();
    const QString workCopy = CDecryption::WorkCopyPath(Settings().MakeAbsolutePath(Settings().GetUsrFolder()),
                                                       QFileInfo(source).fileName());
    // Declared before the decryption and the reader, so it is destroyed after them and the file is
    // removed once they are gone.
    CRemoveOnExit remove(workCopy);
    CDecryption decryption(source, workCopy, Settings().GetCryptFileCode());
    if (decryption.DecryptFile() != 0) {
        decryption.ShowFailure(m_strFName);
        return 1;
    }
    // Read without a delimiter, so that commas and tabs do not cut a header line into fields.
    CReadSVFile2 reader(workCopy, m_nEncoding, QString());
    reader.SetShownPath(m_strFName);
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    int line = 0;
    // Counts only lines with text, so blank lines may stand before or between the two header
    // lines.
    while (!reader.IsEndOfText() && line < 2) {
        reader.ReadRecord();
        if (reader.GetFieldCount() == 0 || reader.GetFieldView(0).isEmpty())
            continue;
        const QString text = reader.GetField(0);
        if (++line == 1) {
            // Without a title as the first text there is no header. That is no error: the result
            // is still 0, and a #logic line further down is not looked for.
            if (!text.startsWith(kTitle))
                break;
            m_strContents = text.mid(kTitle.size());
        } else if (text.startsWith(kLogic)) {
            ReadHeaderLogic(text);
        }
    }
    return 0;
}

void CM030100_ConvTableFile::ReadHeaderLogic(const QString& line)
{
    const QString word = QuotedAfter(line, kLogic); // the line starts with it
    // Any other word, or an unclosed quote, leaves the form as it is.
    if (word == u"h1")
        m_strForm = kFormH1;
    else if (word == u"pl")
        m_strForm = kFormPl;
    // A pl table's lines are program code, which ReadTextTable takes whole from column 1, so
    // column settings have no use.
    if (m_strForm == kFormPl)
        return;
    const QString search = QuotedAfter(line, QStringLiteral("#search_field=\""));
    // #search_field="2" gives 2. A value without a leading digit gives 0, a column that TextField
    // reads as empty, so every row would be skipped.
    if (!search.isEmpty())
        m_nSearchField = LeadingDigits(search);
    const QString replace = QuotedAfter(line, QStringLiteral("#replace_field=\""));
    if (!replace.isEmpty())
        m_nReplaceField = LeadingDigits(replace);
}

int CM030100_ConvTableFile::LoadTable(bool skipEncodingCheck)
{
    ZWT_TRACE("CM030100_ConvTableFile::LoadTable");
    if (!IsTableFileExisting()) {
        // Each failure detaches the reference, so the row getters give nothing rather than rows of
        // an earlier table.
        m_pTable = nullptr;
        return 1;
    }
    CKSX* document = GetDocument();
    if (!document) {
        m_pTable = nullptr;
        ZWT_TRACE_ERROR();
        return 1;
    }
    // A cached table is shared as it stands: the file is not read again, and skipEncodingCheck has
    // no effect.
    if (CM030100_ConvTable* cached = document->FindConvTable(*this)) {
        m_pTable = cached;
        return 0;
    }
    auto table = std::make_unique<CM030100_ConvTable>(*this, skipEncodingCheck);
    // Called to store the file's time, not for its answer. Taken before the rows are read, it lets
    // a later check notice a file that was written in a later second during the load.
    table->IsFileChanged();
    if (table->LoadData() != 0) {
        m_pTable = nullptr;
        ZWT_TRACE_ERROR();
        return 1;
    }
    // The pointer is taken first because the move leaves the local one empty; from then on the
    // cache owns the table.
    m_pTable = table.get();
    document->AddConvTable(std::move(table));
    return 0;
}

// Reload calls this for the other references attached to the table it has read again. The number,
// path and RDB flag are not taken over.
void CM030100_ConvTableFile::SetFromTable()
{
    if (!m_pTable)
        return;
    m_strSheet = m_pTable->m_strSheet;
    m_nEncoding = m_pTable->m_nEncoding;
    m_nFormat = m_pTable->m_nFormat;
    m_nSearchField = m_pTable->m_nSearchField;
    m_nReplaceField = m_pTable->m_nReplaceField;
    m_nFirstRecord = m_pTable->m_nFirstRecord;
    m_strName = m_pTable->m_strName;
    m_strContents = m_pTable->m_strContents;
    m_strForm = m_pTable->m_strForm;
    m_strFolder = m_pTable->m_strFolder;
}

int CM030100_ConvTableFile::GetRecordCount() const { return m_pTable ? m_pTable->GetRecordCount() : 0; }

QString CM030100_ConvTableFile::GetSearchText(int index) const
{
    if (!m_pTable)
        return QString();
    // An attached table makes a bad index an error: with three rows, 0 to 2 are valid and 3
    // throws. Without a table, any index gives an empty text.
    if (index < 0 || index >= m_pTable->GetRecordCount())
        throw std::invalid_argument("conversion table row index out of range");
    return m_pTable->GetRecord(index).m_strSearch;
}

QString CM030100_ConvTableFile::GetReplaceText(int index) const
{
    if (!m_pTable)
        return QString();
    // The same range rule as in GetSearchText, so one index serves both halves of a row.
    if (index < 0 || index >= m_pTable->GetRecordCount())
        throw std::invalid_argument("conversion table row index out of range");
    return m_pTable->GetRecord(index).m_strReplace;
}
