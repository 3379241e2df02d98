/*
 * Reads one input file, delimited text or an Excel sheet, into a store of data records and a
 * one-row store for the title. LoadFile drives it: it checks that the file can be reached,
 * compares its time stamp with the last one taken, and hands a changed file to ReadDelimited or
 * ReadExcel. Both clear the old records and pass their reader to the common parser ReadRecords.
 * m_nColumnCount carries the width of the data rows through that parse and must be -1 when it
 * begins.
 */
#include "model/M010101_Order.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/ReadExcelFile.h"
#include "core/ReadSVFile2.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "model/M01_FileProcess.h"
#include "model/M0101_OrgDB.h"
#include "platform/FileReason.h"
#include "platform/XmlElement.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <type_traits>

namespace {
// A value holds a line break: it is stored with the line-break text instead.
bool HasLineBreak(QStringView v)
{
    for (QChar c : v)
        if (c.unicode() == u'\r' || c.unicode() == u'\n')
            return true;
    return false;
}

QString ToFsPath(const QString& path)
{
    // Replacing works in place, so it is done on a copy; m_strFName keeps its backslashes for
    // messages and for saving.
    QString p = path;
    return p.replace(u'\\', u'/');
}
} // namespace

CM010101_Order::CM010101_Order(CM0101_OrgDB* owner) : m_pOwner(owner)
{
    if (owner) {
        m_nFormat = owner->m_nFormat;
        m_strDelimiter = owner->m_strDelimiter;
        m_nTitleRec = owner->m_nTitleRec;
        m_nFirstRec = owner->m_nFirstRec;
    }
}

CM010101_Order::CM010101_Order(CM0101_OrgDB* owner, const QString& fname, const QString& sheet, short encoding,
                               short format, const QString& delimiter, int titleRec, int firstRec,
                               bool skipEncodingCheck)
    : m_pOwner(owner), m_strFName(fname), m_strSheet(sheet), m_nEncoding(encoding), m_nFormat(format),
      m_strDelimiter(delimiter), m_nTitleRec(titleRec), m_nFirstRec(firstRec), m_bSkipEncodingCheck(skipEncodingCheck)
{
}

CM010101_Order::~CM010101_Order() { ClearRecords(); }

const QList<QString>& CM010101_Order::EncodingNames()
{
    static const QList<QString> names = {QStringLiteral("自動選択"), QString(), QStringLiteral("シフトJIS"),
                                         QStringLiteral("Unicode"),  QStringLiteral("UnicodeBE"),
                                         QStringLiteral("UTF-8"),    QStringLiteral("UTF-8N")};
    return names;
}

int CM010101_Order::OpenKSX(const CXmlElement& node)
{
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    m_strSheet = GetAttribute(node, QStringLiteral("sheet"));
    const QString encoding = GetAttribute(node, QStringLiteral("encoding"));
    // An empty attribute would match the empty word at index 1 and set that code, so it is kept
    // away from ReadChoice and the encoding stays as it was.
    if (!encoding.isEmpty())
        ReadChoice(encoding, EncodingNames(), m_nEncoding);
    return 0;
}

int CM010101_Order::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("sheet"), m_strSheet);
    element.SetAttribute(QStringLiteral("encoding"), WriteChoice(m_nEncoding, EncodingNames()));
    return 0;
}

QString CM010101_Order::GetLabel() const
{
    if (m_strSheet.isEmpty())
        return m_strFName;
    // Both names go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("%1：%2").arg(m_strFName, m_strSheet);
}

CM010101_OrgDBRecord CM010101_Order::AddRecord(const QStringList& values)
{
    // The views point into the caller's strings and need to last just for the call: text outside
    // the store's shared text is copied into its own buffer. A full store gives a null record.
    std::vector<QStringView> views(values.begin(), values.end());
    if (!m_store.AddRow(views.data(), int(views.size())))
        return {};
    return GetRecord(GetRecordCount() - 1);
}

CM010101_OrgDBRecord CM010101_Order::SetTitleRecord(const QStringList& values)
{
    // Reset first, so the store never holds more than the one title row; if the add then fails,
    // there is no title.
    m_titleStore.Reset();
    std::vector<QStringView> views(values.begin(), values.end());
    if (!m_titleStore.AddRow(views.data(), int(views.size())))
        return {};
    return GetTitleRecord();
}

void CM010101_Order::ClearRecords()
{
    m_store.Reset();
    m_titleStore.Reset();
    // -1 means the width is not known yet. ReadRecords does not set it at its start but relies on
    // its callers having come through here.
    m_nColumnCount = -1;
}

QString CM010101_Order::Delimiter() const
{
    if (m_nFormat == kTab)
        return QStringLiteral("\t");
    if (m_nFormat == kComma)
        return QStringLiteral(",");
    return m_strDelimiter;
}

QString CM010101_Order::LineBreakText() const
{
    if (m_pOwner && m_pOwner->m_pOwner)
        return m_pOwner->m_pOwner->GetExcelReturn();
    return Settings().GetExcelReturn();
}

void CM010101_Order::ReportMissing(int mode) const
{
    // The Excel messages name the sheet as well, as ReadExcel also reports a missing sheet through
    // here.
    if (IsExcel())
        CMessageAlert(nullptr, mode == kOpening ? 269 : 334, mode == kOpening ? 268 : 333, MessageType::kError,
                      m_strFName, m_strSheet);
    else
        CMessageAlert(nullptr, mode == kOpening ? 270 : 336, mode == kOpening ? 268 : 335, MessageType::kError,
                      m_strFName);
}

bool CM010101_Order::TakeStamp()
{
    // Returns true when the file's time, compared down to the second, differs from the stored one,
    // and stores the new time. An unreadable time returns false and leaves the stamp alone.
    const QFileInfo info(ToFsPath(m_strFName));
    const QDateTime t = info.lastModified();
    if (!t.isValid())
        return false;
    const QDate d = t.date();
    const QTime h = t.time();
    const std::array<short, 6> now = {short(d.year()), short(d.month()),  short(d.day()),
                                      short(h.hour()), short(h.minute()), short(h.second())};
    const bool changed = now != m_aStamp;
    m_aStamp = now;
    return changed;
}

int CM010101_Order::LoadFile(int mode)
{
    ZWT_TRACE("CM010101_Order::LoadFile");
    const QString path = ToFsPath(m_strFName);
    // A folder in its place, or a file the system does not let us reach, is no missing file.
    if (CheckFileReachable(m_strFName) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (m_strFName.isEmpty() || !QFileInfo(path).isFile()) {
        ZWT_TRACE_ERROR();
        ReportMissing(mode);
        return 1;
    }
    // No new stamp: the records from the last load stay in place and the call succeeds without
    // reading.
    if (!TakeStamp())
        return 0;

    int result = IsExcel() ? ReadExcel(mode) : ReadDelimited();
    if (result != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Without a title record the column names are made up from the width of the first data record:
    // three columns give 列001, 列002 and 列003. No records give a title without values.
    if (m_nTitleRec <= 0) {
        m_titleStore.Reset();
        // AppendValue extends the last row, so an empty one has to be there first.
        m_titleStore.BeginRow();
        const int columns = GetRecordCount() == 0 ? 0 : GetRecord(0).GetFieldCount();
        for (int i = 1; i <= columns; ++i)
            m_titleStore.AppendValue(QStringLiteral("列%1").arg(i, 3, 10, QLatin1Char('0')));
    }

    const QFileInfo info(path);
    const QDateTime t = info.lastModified();
    if (!t.isValid()) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Whole kilobytes, rounded down but at least 1: 500 bytes show as 1, 2560 bytes as 2.
    m_nSizeKB = int(std::max<qint64>(1, info.size() / 1024));
    m_strLastWrite = t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return 0;
}

int CM010101_Order::ReadDelimited()
{
    const QString path = ToFsPath(m_strFName);
    if (!m_bSkipEncodingCheck && CheckFileEncoding(m_nEncoding, path) != 0)
        return 1;
    // Comes after the encoding check, so a file refused there leaves the earlier records in place.
    ClearRecords();
    CReadSVFile2 reader(path, m_nEncoding, Delimiter());
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    // With the file's text at hand the store can recognise fields by their address in it and keep
    // positions instead of copies.
    return ReadRecords(reader, reader.GetFileText(), reader.GetLineCount());
}

int CM010101_Order::ReadExcel(int mode)
{
    const QString path = ToFsPath(m_strFName);
    if (QString why; CheckFileReadable(path, &why) != 0) {
        CMessageAlert::ShowCannotRead(m_strFName, why);
        return 1;
    }
    ClearRecords();
    const QString work = CReadExcelFile::MakeWorkFilePath(Settings().MakeAbsolutePath(Settings().GetExcelFNameTsv()));
    // The reader makes its work file new and removes it again: its making is the only test of the
    // name, so nothing that stands there is written through or stops the read.
    CReadExcelFile reader(path, m_strSheet, work);
    // A missing sheet gets its message here; other export failures just return 1.
    if (reader.ExportExcelSheet() != 0) {
        if (reader.IsSheetMissing())
            ReportMissing(mode);
        return 1;
    }
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    // The fields come as separate strings, so there is no text to share, and a line count of 0
    // switches off the reservation in ReadRecords.
    return ReadRecords(reader, QString(), 0);
}

namespace {
// The two return types steer the parser: a view can be stored as it is, while a returned string
// must be kept alive until the row is added.
QStringView FieldView(const CReadSVFile2& r, int i) { return r.GetFieldView(i); }
QString FieldView(const CReadExcelFile& r, int i) { return r.GetField(i); }
} // namespace

// One parse for both passes: the record numbered title_rec becomes the title record, those from
// first_rec on the data records (a record may be both).
template <typename Reader>
int CM010101_Order::ReadRecords(Reader& reader, const QString& sharedText, int lineCount)
{
    // Must precede the first AddRow, which looks for the values inside this text.
    m_store.Reset(sharedText);
    m_titleStore.Reset();
    const QString lineBreak = LineBreakText();
    bool reserved = false;
    // More than the record store can address: the file is named, never dropped without a word.
    auto tooMuch = [&] {
        ZWT_LOG(1, QStringLiteral("CM010101_Order::LoadFile() too much data: %1 [ERROR]").arg(m_strFName));
        CMessageAlert::ShowCannotRead(m_strFName, CFileReason::Text(EFBIG));
        return 1;
    };

    // One record's values, cut or padded to `columns` (when 0 or more): views of the reader's
    // text where they are as read, else of changed copies kept in `changed` until stored.
    std::vector<QStringView> values;
    QStringList changed;
    auto build = [&](int columns) {
        const int have = reader.GetFieldCount();
        const int count = columns >= 0 ? columns : have;
        // Fields beyond the record's end stay empty views. With 3 columns, a record of 5 fields
        // loses its last two and a record of 2 gets one empty value.
        values.assign(std::size_t(count), QStringView());
        changed.clear();
        changed.reserve(count);
        for (int i = 0; i < std::min(count, have); ++i) {
            const auto value = FieldView(reader, i);
            const QStringView view(value);
            if (HasLineBreak(view)) {
                // The replaced value no longer lies in the shared text, so AddRow copies the whole
                // row into the store's own buffer.
                changed.append(ReplaceLineBreaks(view.toString(), lineBreak));
                values[std::size_t(i)] = changed.constLast();
            } else if constexpr (std::is_same_v<decltype(value), const QString>) {
                // `value` ends with this pass of the loop; the copy in `changed` lasts until the
                // next build, which is long enough for AddRow.
                changed.append(value);
                values[std::size_t(i)] = changed.constLast();
            } else {
                values[std::size_t(i)] = view;
            }
        }
    };
    // Data records before a later title: kept as copies until the title gives the column count.
    std::vector<QStringList> early;
    auto addEarly = [&]() {
        for (const QStringList& record : early) {
            // With the title's width known, the waiting records are cut or padded to it like the
            // later ones; otherwise each keeps its own length.
            const int count = m_nColumnCount >= 0 ? m_nColumnCount : int(record.size());
            std::vector<QStringView> views(static_cast<std::size_t>(count));
            for (int i = 0; i < std::min(count, int(record.size())); ++i)
                views[std::size_t(i)] = record[i];
            if (!m_store.AddRow(views.data(), count))
                return false;
        }
        early.clear();
        return true;
    };

    int number = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            return 1;
        // Records without fields are not numbered, so title_rec and first_rec count just the ones
        // that have some.
        if (reader.GetFieldCount() == 0)
            continue;
        ++number;
        if (m_nTitleRec > 0 && number == m_nTitleRec) {
            // The title is taken at its full length, and that length becomes the width of the data
            // rows.
            build(-1);
            if (!m_titleStore.AddRow(values.data(), int(values.size())))
                return tooMuch();
            m_nColumnCount = int(values.size());
            // The waiting records go in before the title record itself can be added as data, which
            // keeps file order. With title 3 and first 1, records 1 and 2 are stored here and
            // record 3 follows below.
            if (!addEarly())
                return tooMuch();
        }
        // Tested after the title, so a title above the first data record is still found: with
        // title 1 and first 2, record 1 is title alone.
        if (number < m_nFirstRec)
            continue;
        // Without a title, the first data record sets the width for the rest.
        if (m_nTitleRec <= 0 && number == m_nFirstRec)
            m_nColumnCount = reader.GetFieldCount();
        build(m_nColumnCount);
        if (m_nTitleRec > 0 && number < m_nTitleRec) {
            // Full copies are needed, because the next build overwrites both `values` and
            // `changed`.
            QStringList& copy = early.emplace_back();
            for (QStringView v : values)
                copy.append(v.toString());
            continue;
        }
        // Waits until the width is known, and is done once. 100 lines of 5 columns reserve 101
        // rows and 505 values.
        if (!reserved && m_nColumnCount >= 0 && lineCount > 0) {
            m_store.Reserve(std::size_t(lineCount) + 1, std::size_t(lineCount + 1) * std::size_t(m_nColumnCount));
            reserved = true;
        }
        if (!m_store.AddRow(values.data(), int(values.size())))
            return tooMuch();
    }
    // A title that never came: the records before it keep their own lengths.
    if (!addEarly())
        return tooMuch();
    // The reservation went by lines, so skipped lines and records running over several lines can
    // leave room unused.
    m_store.Squeeze();
    return 0;
}
