#include "platform/XlsWorkbook.h"

#include "platform/ForkedReader.h"
#include "platform/SheetCellText.h"
#include "platform/XlsCompoundFile.h"
#include "platform/XlsFormatRecords.h"

#include <QDataStream>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <memory>
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// The file's bytes, mapped rather than copied; empty when it cannot be read that way.
QByteArray MappedBytes(QFile& file)
{
    const uchar* mapped = file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
    return mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size()) : QByteArray();
}

// "2024-01-05", "2024-01-05 13:05:00" or "13:05:00" in the locale's form.
QString DateText(const char* text, unsigned char type, bool date1904)
{
    const QString s = QString::fromLatin1(text);
    int y = 1900, mo = 1, d = 1, h = 0, mi = 0, se = 0;
    bool ok = true;
    if (type != FREEXL_CELL_TIME) {
        y = s.mid(0, 4).toInt(&ok);
        mo = s.mid(5, 2).toInt();
        d = s.mid(8, 2).toInt();
    }
    const QString time = type == FREEXL_CELL_TIME ? s : type == FREEXL_CELL_DATETIME ? s.mid(11) : QString();
    if (!time.isEmpty()) {
        h = time.mid(0, 2).toInt();
        mi = time.mid(3, 2).toInt();
        se = time.mid(6, 2).toInt();
    }
    if (!ok)
        return s;
    if (type == FREEXL_CELL_TIME)
        return SheetCellText::Format((h * 3600 + mi * 60 + se) / 86400.0, SheetCellText::BuiltInFormat(21), date1904);
    const double serial = SheetCellText::ToSerial(y, mo, d, h, mi, se, date1904);
    return SheetCellText::Format(serial, SheetCellText::BuiltInFormat(type == FREEXL_CELL_DATE ? 14 : 22), date1904);
}
} // namespace

// The workbook is read in a child process: FreeXL over-reads its buffers on some damaged workbook
// streams, which cannot be told apart from sound ones without parsing them. There a damaged file
// ends the child, and the caller gets an error instead of a crash or a hang.
namespace {
enum Kind : char {
    kName = 'N', kRow = 'R', kError = 'E', kUnsupported = 'L', kUnrendered = 'F', kUnstored = 'U', kUnshown = 'S'
};
// A legacy sheet has at most 65536 rows and 256 columns; larger dimensions are damage, and
// walking them cell by cell would only take long.
constexpr unsigned kMaxLegacyRows = 65536;
constexpr unsigned kMaxLegacyColumns = 256;

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// The workbook's own records, read in the child before FreeXL opens the file: from its
// "Workbook" stream (kept as read, empty where the file has none), else an older workbook's
// "Book" stream; whether a "Book" stream lies beside "Workbook"; LoadWorkbook's result (0, 1 for
// damage with `why`, 2 for an older or encrypted workbook), or -1 where the file cannot be read
// again (`why` says why).
struct OwnRecords {
    std::unique_ptr<CXlsFormatRecords> book = std::make_unique<CXlsFormatRecords>();
    QByteArray workbook;
    bool twoStreams = false;
    int rc = 1;
    QString why;
};

void LoadOwnRecords(const QByteArray& name, OwnRecords* own)
{
    QFile file(QFile::decodeName(name));
    const QByteArray bytes = MappedBytes(file);
    if (bytes.isEmpty()) {
        own->rc = -1;
        own->why = file.errorString();
        return;
    }
    CXlsCompoundFile container;
    QByteArray book;
    own->rc = container.Load(bytes);
    if (own->rc == 0)
        own->rc = container.ReadStream(QStringLiteral("Workbook"), &own->workbook);
    own->twoStreams = own->rc == 0 && container.ReadStream(QStringLiteral("Book"), &book) == 0;
    if (own->rc == 2)
        own->rc = container.ReadStream(QStringLiteral("Book"), &book); // an older workbook's
    own->why = container.ErrorText();
    if (own->rc == 0) {
        own->rc = own->book->LoadWorkbook(own->workbook.isEmpty() ? book : own->workbook);
        own->why = own->book->ErrorText();
    }
}

// Whether the workbook is sound: its "Workbook" stream holds records that read, not encrypted.
bool Sound(const OwnRecords& own) { return own.rc == 0 && !own.workbook.isEmpty(); }

// The path FreeXL is to open: a file in memory that holds only the "Workbook" stream, with the
// texts of its shared string table left out where the workbook is sound (they come from
// CXlsFormatRecords): FreeXL reads memory it never wrote when a text runs on through several
// CONTINUE records, and may then fail, or not, from one run to the next. Where it is not sound,
// the "Workbook" stream as it is: of a workbook that holds an older "Book" stream beside it,
// FreeXL would read its values from "Book" (whose text may be in another code page), while
// everything else is read from "Workbook". The file's own path where neither applies or where a
// copy of one stream alone cannot be made; empty after sending the error.
QByteArray LibraryPath(CForkedReader& child, const QByteArray& name, const OwnRecords& own)
{
    if (!Sound(own) && !own.twoStreams)
        return name;
    const QByteArray copy =
        CXlsCompoundFile::OneStreamFile(QStringLiteral("Workbook"), Sound(own) ? own.book->StreamWithoutTexts() : own.workbook);
    const int fd = copy.isEmpty() ? -1 : memfd_create("workbook", MFD_CLOEXEC);
    void* mapped = fd >= 0 && ftruncate(fd, copy.size()) == 0
                       ? mmap(nullptr, size_t(copy.size()), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (mapped == MAP_FAILED && !own.twoStreams)
        return name;
    if (mapped == MAP_FAILED) {
        const QString why = copy.isEmpty() ? QStringLiteral("its workbook stream is too large")
                                           : QString::fromLocal8Bit(strerror(errno));
        child.Send(kError, Utf8(QStringLiteral("the workbook cannot be copied: %1").arg(why)));
        return {};
    }
    std::memcpy(mapped, copy.constData(), size_t(copy.size()));
    munmap(mapped, size_t(copy.size()));
    return "/proc/self/fd/" + QByteArray::number(fd); // left open for the child's life
}

// Sends a failure of FreeXL: where the workbook is sound and the records of every sheet read, as
// one that lies with the library; else as the workbook's error.
void SendLibraryFailure(CForkedReader& child, const QByteArray& name, const QString& why)
{
    OwnRecords own;
    LoadOwnRecords(name, &own);
    bool sound = Sound(own);
    for (const QString& sheet : sound ? own.book->SheetNames() : QStringList())
        sound = sound && own.book->ReadSheet(sheet) == 0;
    child.Send(sound ? kUnsupported : kError,
               Utf8(sound ? QStringLiteral("a sound workbook that the legacy workbook library cannot read: %1").arg(why)
                          : QStringLiteral("not a readable legacy workbook (%1)").arg(why)));
}

// Opens the workbook in the child; null after sending the error.
const void* OpenInChild(CForkedReader& child, const QByteArray& name, const OwnRecords& own)
{
    const QByteArray path = LibraryPath(child, name, own);
    if (path.isEmpty())
        return nullptr;
    const void* handle = nullptr;
    const int rc = freexl_open(path.constData(), &handle);
    if (rc != FREEXL_OK || !handle) {
        SendLibraryFailure(child, name, rc != FREEXL_OK ? QStringLiteral("error %1").arg(rc)
                                                        : QStringLiteral("the library reports success but opens nothing"));
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        child.Send(kError, Utf8(QStringLiteral("the workbook is password-protected")));
        return nullptr;
    }
    return handle;
}

int SendNames(CForkedReader& child, const QByteArray& name)
{
    OwnRecords own;
    LoadOwnRecords(name, &own);
    const void* handle = OpenInChild(child, name, own);
    if (!handle)
        return 0;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        SendLibraryFailure(child, name, QStringLiteral("the workbook lists no sheets"));
        return 0;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* sheet = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &sheet) != FREEXL_OK || !sheet) {
            SendLibraryFailure(child, name, QStringLiteral("sheet %1 has no name").arg(i));
            return 0;
        }
        if (!child.Send(kName, QByteArrayView(sheet, qsizetype(std::strlen(sheet)))))
            return 1;
    }
    return 0;
}

QString CellText(const FreeXL_CellValue& value, bool date1904)
{
    switch (value.type) {
    case FREEXL_CELL_INT: return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE: return SheetCellText::General(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return DateText(value.value.text_value, value.type, date1904);
    default: return QString();
    }
}

// A message about a cell that is not read: the cell, and after a line break why (why its
// formula's result is not taken, or the format it cannot be shown in).
QByteArray CellMessage(int row, int column, const QString& why)
{
    return Utf8(CSheetWorkbook::CellName(row, column) + u'\n' + why);
}

// The workbook's own records of the sheet: each cell's style and the value it shows. Of a workbook
// that predates them, only its rich-text cells (the others show as FreeXL reads them). 1 after
// sending the error when they are damaged, or the first formula cell of an older workbook, whose
// results are not read.
int ReadFormatRecords(CForkedReader& child, OwnRecords& own, int index, const QString& sheet,
                      std::unique_ptr<CXlsFormatRecords>* records)
{
    if (own.rc == -1)
        return child.Send(kError, Utf8(QStringLiteral("the workbook cannot be read again: %1").arg(own.why))), 1;
    CXlsFormatRecords& book = *own.book;
    int rc = own.rc;
    QString why = own.why;
    if (rc == 0) {
        rc = book.ReadSheet(sheet);
        why = book.ErrorText();
    }
    if (rc == 2 && book.Older()) {
        int row = -1, column = -1;
        rc = book.ReadOlderSheet(index, &row, &column);
        why = book.ErrorText();
        if (rc == 0 && row >= 0)
            return child.Send(kUnstored, CellMessage(row, column, QStringLiteral(
                                  "is in a workbook older than BIFF8, whose formula results are not read"))), 1;
    }
    if (rc == 1)
        return child.Send(kError, Utf8(QStringLiteral("the cell formats cannot be read (%1)").arg(why))), 1;
    if (rc == 0)
        *records = std::move(own.book);
    return 0;
}

// A cell as the spreadsheet shows it: through its format when the workbook's records have the
// cell, else as FreeXL gives it. A format that cannot be rendered is added to *unrendered, or
// where General would show another value sets *unshown to it; a formula whose value is not known
// (not stored, or not taken) sets *unstored to why.
QString ShownText(const FreeXL_CellValue& value, const CXlsFormatRecords* records, int row, int column,
                  bool date1904, QStringList* unrendered, QString* unstored, QString* unshown)
{
    const CXlsFormatRecords::Cell* cell = records ? records->Find(row, column) : nullptr;
    if (!cell)
        return CellText(value, date1904);
    const QString code = records->FormatCode(cell->xf);
    bool rendered = true;
    QString text;
    switch (cell->kind) {
    case CXlsFormatRecords::Cell::kNumber:
        text = SheetCellText::Format(cell->number, code, date1904, &rendered);
        break;
    case CXlsFormatRecords::Cell::kText:
        text = SheetCellText::FormatText(records->Text(*cell), code, &rendered);
        break;
    case CXlsFormatRecords::Cell::kUnknown:
        *unstored = CXlsFormatRecords::WhyText(*cell);
        return QString();
    case CXlsFormatRecords::Cell::kBoolean: return SheetCellText::Boolean(cell->number != 0);
    case CXlsFormatRecords::Cell::kError: return CXlsFormatRecords::ErrorValueText(int(cell->number));
    }
    if (!rendered && cell->kind == CXlsFormatRecords::Cell::kNumber && SheetCellText::Refuses(code))
        *unshown = code;
    else if (!rendered && !unrendered->contains(code))
        unrendered->append(code);
    return text;
}

// A row message: the row number and the cells, as a data stream.
QByteArray RowMessage(int row, const QStringList& cells)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(row) << cells;
    return bytes;
}

int SendRows(CForkedReader& child, const QByteArray& name, int index)
{
    OwnRecords own;
    LoadOwnRecords(name, &own);
    const void* handle = OpenInChild(child, name, own);
    if (!handle)
        return 0;
    unsigned int info = 0;
    bool date1904 = freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK
                    && info == FREEXL_BIFF_DATEMODE_1904;
    const char* sheet = nullptr;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_get_worksheet_name(handle, static_cast<unsigned short>(index), &sheet) != FREEXL_OK || !sheet)
        return SendLibraryFailure(child, name, QStringLiteral("sheet %1 cannot be selected").arg(index)), 0;
    std::unique_ptr<CXlsFormatRecords> records;
    if (ReadFormatRecords(child, own, index, QString::fromUtf8(sheet), &records) != 0)
        return 0;
    if (records && !records->Older())
        date1904 = records->Date1904();
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return SendLibraryFailure(child, name, QStringLiteral("sheet %1 has no dimensions").arg(index)), 0;
    if (rows > kMaxLegacyRows || columns > kMaxLegacyColumns)
        return child.Send(kError, Utf8(QStringLiteral("sheet %1 claims %2 rows and %3 columns")
                                           .arg(index).arg(rows).arg(columns))), 0;
    QStringList cells;
    QStringList unrendered;
    for (unsigned int r = 0; r < rows; ++r) {
        cells.clear();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            const int rc = freexl_get_cell_value(handle, r, c, &value);
            if (rc != FREEXL_OK)
                return SendLibraryFailure(child, name, QStringLiteral("cell %1,%2 cannot be read (error %3)")
                                                           .arg(r).arg(c).arg(rc)), 0;
            const qsizetype known = unrendered.size();
            QString unstored;
            QString unshown;
            const QString text =
                ShownText(value, records.get(), int(r), c, date1904, &unrendered, &unstored, &unshown);
            if (!unstored.isEmpty())
                return child.Send(kUnstored, CellMessage(int(r), c, unstored)), 0;
            if (!unshown.isEmpty())
                return child.Send(kUnshown, CellMessage(int(r), c, unshown)), 0;
            if (unrendered.size() > known && !child.Send(kUnrendered, Utf8(unrendered.back())))
                return 1;
            if (text.isEmpty())
                continue;
            while (cells.size() < c)
                cells << QString();
            cells << text;
        }
        if (!cells.isEmpty() && !child.Send(kRow, RowMessage(int(r), cells)))
            return 1;
    }
    return 0;
}
} // namespace

int CXlsWorkbook::Load(const QString& path)
{
    // Damage in the container is refused before FreeXL sees the file: it reads past a directory
    // entry's name buffer when the entry states a longer name, and leaks or reports success
    // without a workbook when allocation-table sectors are missing or outside the file.
    QFile file(path);
    const QByteArray bytes = MappedBytes(file);
    if (!bytes.isEmpty()) {
        CXlsCompoundFile container;
        if (container.Load(bytes) != 0)
            return Fail(QStringLiteral("not a readable legacy workbook (%1)").arg(container.ErrorText()));
    }
    m_name = QFile::encodeName(path);
    QString error;
    bool unsupported = false;
    CForkedReader reader(m_silenceLimitMs);
    const int rc = reader.Run([this](CForkedReader& child) { return SendNames(child, m_name); },
                              [&](char kind, QByteArrayView payload) {
                                  if (kind == kName)
                                      m_names << QString::fromUtf8(payload);
                                  else
                                      error = QString::fromUtf8(payload);
                                  unsupported = kind == kUnsupported;
                                  return kind == kName;
                              });
    if (unsupported)
        return FailUnsupported(error);
    if (!error.isEmpty())
        return Fail(error);
    if (rc != 0)
        return Fail(QStringLiteral("not a readable legacy workbook (%1)").arg(reader.ErrorText()));
    return 0;
}

int CXlsWorkbook::ReadSheet(int index, const RowSink& sink)
{
    BeginRead();
    if (index < 0 || index >= m_names.size())
        return Fail(QStringLiteral("sheet %1 cannot be selected").arg(index));
    QString error;
    QString unstored;
    QString unshown;
    bool unsupported = false;
    int last = -1;
    bool stopped = false;
    CForkedReader reader(m_silenceLimitMs);
    const int rc = reader.Run([&](CForkedReader& child) { return SendRows(child, m_name, index); },
                              [&](char kind, QByteArrayView payload) {
                                  if (kind == kUnrendered) {
                                      NoteUnrendered(QString::fromUtf8(payload));
                                      return true;
                                  }
                                  if (kind == kUnstored || kind == kUnshown) {
                                      (kind == kUnstored ? unstored : unshown) = QString::fromUtf8(payload);
                                      return false;
                                  }
                                  if (kind != kRow) {
                                      error = kind == kError || kind == kUnsupported
                                                  ? QString::fromUtf8(payload)
                                                  : QStringLiteral("the reader sent an unknown message");
                                      unsupported = kind == kUnsupported;
                                      return false;
                                  }
                                  QDataStream in(payload.toByteArray());
                                  qint32 row = -1;
                                  QStringList cells;
                                  in >> row >> cells;
                                  if (in.status() != QDataStream::Ok || !in.atEnd() || row <= last || cells.isEmpty()) {
                                      error = QStringLiteral("the reader sent a garbled row");
                                      return false;
                                  }
                                  last = row;
                                  stopped = !sink(int(row), cells);
                                  return !stopped;
                              });
    if (!unstored.isEmpty())
        return FailUnstoredFormula(unstored.section(u'\n', 0, 0), unstored.section(u'\n', 1));
    if (!unshown.isEmpty())
        return FailUnshownFormat(unshown.section(u'\n', 0, 0), unshown.section(u'\n', 1));
    if (unsupported)
        return FailUnsupported(error);
    if (!error.isEmpty())
        return Fail(error);
    if (rc != 0)
        return Fail(QStringLiteral("sheet %1 cannot be read (%2)").arg(index).arg(reader.ErrorText()));
    return 0;
}
