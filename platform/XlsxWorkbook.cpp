/*
 * Reads a zip-based workbook and hands the rows of a sheet to a sink as display text. Load follows
 * the relationships from the package root to the workbook part, then keeps the sheet names, the
 * part of each sheet, the shared strings, the style formats and the date system in members that
 * ReadSheet and CellText look up by index, so it has to succeed before ReadSheet is called. All
 * XML goes through ParsePart, which streams one part, passes each start element to a handler and
 * turns damage or excess size into an error. A sheet is never held whole: ReadSheet gathers one
 * row at a time and passes it on when the next row begins.
 */
#include "platform/XlsxWorkbook.h"

#include "platform/SheetCellText.h"

#include <QDir>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {
// Hands out at most a fixed number of bytes of another device; reading past it is an error.
class CBoundedDevice : public QIODevice {
public:
    // The limit counts the bytes handed out, which are the unpacked ones, so a small archive entry
    // that unpacks to a huge part is cut off too.
    CBoundedDevice(QIODevice* source, qint64 limit) : m_source(source), m_left(limit) { open(ReadOnly); }
    bool isSequential() const override { return true; }
    bool Exceeded() const { return m_exceeded; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // At the limit one more byte is tried: a part of exactly the limit has none left and
        // simply ends, while a longer one sets the flag. The reader sees the end of the data in
        // both cases, so only Exceeded() tells them apart.
        if (m_left <= 0) {
            char probe;
            if (m_source->read(&probe, 1) == 1)
                m_exceeded = true;
            return -1;
        }
        const qint64 n = m_source->read(data, std::min(maxSize, m_left));
        if (n > 0)
            m_left -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_source;
    qint64 m_left;
    bool m_exceeded = false;
};

QString ResolvePart(const QString& baseFolder, const QString& target)
{
    // A leading slash means the target counts from the package root; entry names in the archive
    // carry no such slash. Other targets are relative to the folder, so "xl/worksheets/" with
    // "../styles.xml" gives "xl/styles.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(baseFolder + target);
}

QString FolderOf(const QString& part)
{
    // The folder keeps its trailing slash, so callers can append a name directly; a part at the
    // root gives an empty string.
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString RelsPartOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, and
    // mid(0) takes the whole name.
    const qsizetype slash = part.lastIndexOf(u'/');
    return FolderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

bool IsTrue(QStringView v) { return v == u"1" || v == u"true"; }

// The "r:id" of a sheet element: the attribute "id" in the relationships namespace.
QString RelationId(const QXmlStreamAttributes& attributes)
{
    // The local name is compared, so the prefix a writer chose does not matter; an attribute
    // without a prefix has no namespace and is passed over.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

// Text of the <t> children of a string item, without the phonetic runs (<rPh>).
QString ReadStringItem(QXmlStreamReader& xml)
{
    // The reader stands on the item's start element, <si> or <is>, and is left on the matching end
    // element. Text split over several formatted runs is joined in order.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            // The count goes back down here so that a <t> after a phonetic run is taken again.
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return SheetCellText::DecodeEscapes(text);
}

// "BC12" → column 54 (0-based 53) and row 12; false for anything else or beyond the sheet's size.
bool ParseCellRef(QStringView ref, int* column, int* row)
{
    // Letters are digits from 1 to 26 in base 26: "BC" gives 2 * 26 + 3 = 55, stored as the
    // 0-based column 54. The outputs are written only on success.
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref[i].isLetter() && i < 4) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (i == 0 || !ok || col > CSheetWorkbook::kMaxColumns || r < 1 || r > CSheetWorkbook::kMaxRows)
        return false;
    *column = int(col - 1);
    *row = int(r - 1);
    return true;
}
} // namespace

// The limit applies to each part separately, not to the archive as a whole.
CXlsxWorkbook::CXlsxWorkbook(qint64 partLimit) : m_partLimit(partLimit) {}
CXlsxWorkbook::~CXlsxWorkbook() = default;

int CXlsxWorkbook::Load(const QString& path)
{
    // The archive stays open in m_zip after loading, because ReadSheet reads the sheet parts from
    // it later.
    m_zip = std::make_unique<QuaZip>(path);
    if (!m_zip->open(QuaZip::mdUnzip))
        return Fail(QStringLiteral("damaged zip archive (error %1)").arg(m_zip->getZipError()));
    return LoadWorkbook();
}

// Returns 0 on success, also when an optional part is absent or the handler stops early by
// returning false. A handler that fails must call Fail before it returns false, since only m_error
// separates failure from a wanted stop; m_error must therefore be empty on entry. The handler may
// read on through the element's children. It must not parse another part, because the archive has
// a single current file.
int CXlsxWorkbook::ParsePart(const QString& part, bool required, const ElementHandler& onStart)
{
    if (!m_zip->setCurrentFile(part, QuaZip::csInsensitive))
        return required ? Fail(QStringLiteral("part %1 missing").arg(part)) : 0;
    QuaZipFileInfo64 info;
    if (m_zip->getCurrentFileInfo(&info) && info.isEncrypted())
        return Fail(QStringLiteral("part %1 is encrypted").arg(part));
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("part %1 cannot be read (error %2)").arg(part).arg(file.getZipError()));
    CBoundedDevice bounded(&file, m_partLimit);
    QXmlStreamReader xml(&bounded);
    bool stopped = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !onStart(xml)) {
            stopped = true;
            break;
        }
    }
    // Checked first, because cutting the data off also makes the XML look damaged or the handler
    // fail, and the size is the real cause.
    if (bounded.Exceeded())
        return Fail(QStringLiteral("part %1 is larger than %2 bytes").arg(part).arg(m_partLimit));
    if (!m_error.isEmpty())
        return 1; // the handler failed
    if (!stopped && xml.hasError())
        return Fail(QStringLiteral("part %1 is damaged: %2").arg(part, xml.errorString()));
    // The checksum of an entry is compared on closing, and only when it was read to its end. So
    // the error is fetched after close, and not at all after an early stop.
    file.close();
    if (!stopped && file.getZipError() != UNZ_OK)
        return Fail(QStringLiteral("part %1 is damaged (error %2)").arg(part).arg(file.getZipError()));
    return 0;
}

int CXlsxWorkbook::ReadRelations(const QString& relsPart, const QString& baseFolder, bool required,
                                 QHash<QString, Relation>* out)
{
    // Entries are keyed by Id, and a repeated Id keeps the last one. External targets are left out
    // because they are not parts of this archive.
    return ParsePart(relsPart, required, [&](QXmlStreamReader& xml) {
        if (xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) != u"External")
                out->insert(a.value(QLatin1String("Id")).toString(),
                            {a.value(QLatin1String("Type")).toString(), ResolvePart(baseFolder, a.value(QLatin1String("Target")).toString())});
        }
        return true;
    });
}

int CXlsxWorkbook::LoadWorkbook()
{
    QHash<QString, Relation> root;
    if (ReadRelations(QStringLiteral("_rels/.rels"), QString(), false, &root) != 0)
        return 1;
    // The usual place, kept when the root relationships are absent or name no workbook. Types are
    // compared by their ending, so the differing namespace prefixes of the transitional and strict
    // forms both match.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relation& r : std::as_const(root))
        if (r.type.endsWith(u"/officeDocument"))
            workbookPart = r.target;
    // Tested before the workbook's relationships are required, so that some other zip file is
    // reported as not a workbook rather than as lacking a .rels part.
    if (!m_zip->setCurrentFile(workbookPart, QuaZip::csInsensitive))
        return Fail(QStringLiteral("not a workbook (no %1)").arg(workbookPart));

    QHash<QString, Relation> rels;
    if (ReadRelations(RelsPartOf(workbookPart), FolderOf(workbookPart), true, &rels) != 0)
        return 1;
    QStringList ids;
    int rc = ParsePart(workbookPart, true, [&](QXmlStreamReader& xml) {
        if (xml.name() == u"workbookPr") {
            m_date1904 = IsTrue(xml.attributes().value(QLatin1String("date1904")));
        } else if (xml.name() == u"calcPr") {
            m_fullCalcOnLoad = IsTrue(xml.attributes().value(QLatin1String("fullCalcOnLoad")));
        } else if (xml.name() == u"sheet") {
            // One name and one id are added for each sheet, even when either is empty.
            // m_sheetParts later gets one entry per id, so the same index serves for the name and
            // the part.
            m_names << xml.attributes().value(QLatin1String("name")).toString();
            ids << RelationId(xml.attributes());
        }
        return true;
    });
    if (rc != 0)
        return 1;
    QString sharedPart, stylesPart;
    for (const Relation& r : std::as_const(rels)) {
        if (r.type.endsWith(u"/sharedStrings"))
            sharedPart = r.target;
        else if (r.type.endsWith(u"/styles"))
            stylesPart = r.target;
    }
    for (const QString& id : std::as_const(ids)) {
        const auto it = rels.constFind(id);
        // Chart sheets and dialog sheets have names but no cells; they export as empty sheets.
        m_sheetParts << (it != rels.constEnd() && it->type.endsWith(u"/worksheet") ? it->target : QString());
    }
    // A workbook may do without shared strings or styles, but once a relationship names such a
    // part, it has to be readable.
    if (!sharedPart.isEmpty() && LoadSharedStrings(sharedPart) != 0)
        return 1;
    if (!stylesPart.isEmpty() && LoadStyles(stylesPart) != 0)
        return 1;
    return 0;
}

int CXlsxWorkbook::LoadSharedStrings(const QString& part)
{
    return ParsePart(part, true, [this](QXmlStreamReader& xml) {
        // Cells refer to these strings by position, so an empty item is added too; skipping it
        // would shift all that follow.
        if (xml.name() == u"si")
            m_shared << ReadStringItem(xml);
        return true;
    });
}

int CXlsxWorkbook::LoadStyles(const QString& part)
{
    QHash<int, QString> custom;
    QList<int> xfIds;
    // <xf> also occurs under <cellStyleXfs>, but a cell's style index counts only those under
    // <cellXfs>. Handlers see no end elements, so the start of a following section switches this
    // off.
    bool inCellXfs = false;
    const int rc = ParsePart(part, true, [&](QXmlStreamReader& xml) {
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") {
            custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (xml.name() == u"cellStyles" || xml.name() == u"dxfs") {
            inCellXfs = false;
        } else if (xml.name() == u"xf" && inCellXfs) {
            xfIds << a.value(QLatin1String("numFmtId")).toInt();
        }
        return true;
    });
    if (rc != 0)
        return 1;
    // Resolved after the whole part is read, so the order of the sections does not matter. A
    // format defined in the workbook wins over a built-in one of the same id. The two lists stay
    // parallel, indexed by style.
    for (int id : std::as_const(xfIds)) {
        const QString code = custom.contains(id) ? custom.value(id) : SheetCellText::BuiltInFormat(id);
        m_xfFormat << code;
        m_xfIsDate << SheetCellText::IsDateFormat(code);
    }
    return 0;
}

// Reads one <c> element (at the 0-based row and column) to its end. False when the cell is damaged
// or is a formula without a stored result (m_error says why).
bool CXlsxWorkbook::CellText(QXmlStreamReader& xml, int row, int column, QString* text)
{
    const auto a = xml.attributes();
    const QString type = a.value(QLatin1String("t")).toString();
    // A cell without a style attribute uses style 0, the first entry.
    const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
    QString value;
    bool hasValue = false;
    bool hasFormula = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                value = ReadStringItem(xml);
                hasValue = true;
            } else {
                // Skipping the whole element keeps its contents out of this loop, so the end of
                // <c> found below is the cell's own.
                hasFormula = hasFormula || xml.name() == u"f";
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"c") {
            break;
        }
    }
    text->clear();
    // A formula's result is its <v>; only a text result ("str") may be empty, as the spreadsheet
    // stores a formula that gives "". Anything else would be a value made up for the formula.
    if (hasFormula && (!hasValue || (value.isEmpty() && type != u"str"))) {
        FailUnstoredFormula(CellName(row, column));
        return false;
    }
    // Writers that cannot calculate store a placeholder (0) and ask for a full recalculation on
    // load: the spreadsheet shows the recalculated value, never the stored one.
    if (hasFormula && m_fullCalcOnLoad) {
        FailUnstoredFormula(CellName(row, column),
                            QStringLiteral("is recalculated when the workbook opens (calcPr fullCalcOnLoad): its stored result is not taken"));
        return false;
    }
    // A cell that has only a style is valid and gives empty text.
    if (!hasValue)
        return true;
    // A style index outside the list falls back to General instead of failing the sheet.
    const bool known = style >= 0 && style < m_xfFormat.size();
    const QString code = known ? m_xfFormat[style] : QStringLiteral("General");
    bool rendered = true;
    if (type == u"s") {
        bool ok = false;
        // The stored value is a 0-based position in the shared strings, not the text itself.
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= m_shared.size()) {
            Fail(QStringLiteral("cell %1: shared string %2 does not exist").arg(CellName(row, column), value));
            return false;
        }
        *text = SheetCellText::FormatText(m_shared[index], code, &rendered);
    } else if (type == u"inlineStr") {
        *text = SheetCellText::FormatText(value, code, &rendered);
    } else if (type == u"str") {
        *text = SheetCellText::FormatText(SheetCellText::DecodeEscapes(value), code, &rendered);
    } else if (type == u"b") {
        *text = SheetCellText::Boolean(value.trimmed() != u"0" && !value.trimmed().isEmpty());
    } else if (type == u"e") {
        *text = value;
    } else {
        double number = 0;
        if (type == u"d") {
            // A value that does not parse as an ISO date is shown as it is stored.
            if (!SheetCellText::IsoToSerial(value, m_date1904, &number)) {
                *text = value;
                return true;
            }
            // A date cell whose style has no date format would come out as a bare number, so a
            // built-in date format is used: serial 45296 takes 14, and 45296.5, which has a time
            // of day, takes 22.
            const bool isDate = known && m_xfIsDate[style];
            const QString dateCode =
                isDate ? code : SheetCellText::BuiltInFormat(number == std::floor(number) ? 14 : 22);
            *text = SheetCellText::Format(number, dateCode, m_date1904, &rendered);
            if (!rendered && SheetCellText::Refuses(dateCode)) {
                FailUnshownFormat(CellName(row, column), dateCode);
                return false;
            }
            return true;
        }
        bool ok = false;
        number = value.toDouble(&ok);
        if (!ok) {
            Fail(QStringLiteral("cell %1: number cell holds \"%2\"").arg(CellName(row, column), value));
            return false;
        }
        *text = code == u"General" ? SheetCellText::General(number)
                                   : SheetCellText::Format(number, code, m_date1904, &rendered);
        // Refused formats are those where falling back to General would show a different value, so
        // the read fails and names the cell.
        if (!rendered && SheetCellText::Refuses(code)) {
            FailUnshownFormat(CellName(row, column), code);
            return false;
        }
    }
    // Other formats that cannot be rendered do not stop the read: the text is kept and the format
    // code is noted.
    if (!rendered)
        NoteUnrendered(code);
    return true;
}

// The sink gets 0-based row numbers in rising order, and rows without text are not sent. Rows sent
// before an error stay sent, so a caller must check the result before relying on them.
int CXlsxWorkbook::ReadSheet(int index, const RowSink& sink)
{
    BeginRead();
    if (index < 0 || index >= m_sheetParts.size())
        return Fail(QStringLiteral("sheet %1 does not exist").arg(index));
    const QString part = m_sheetParts[index];
    if (part.isEmpty())
        return 0;
    int lastRow = -1;
    int lastColumn = -1;
    int row = -1;
    QStringList cells;
    QString text;
    bool stopped = false;
    const int rc = ParsePart(part, true, [&](QXmlStreamReader& xml) {
        if (xml.name() == u"row") {
            // The start of a row is what shows that the one before is complete, so that one is
            // delivered here.
            if (row >= 0 && !cells.isEmpty() && !sink(row, cells)) {
                stopped = true;
                return false;
            }
            cells.clear();
            lastColumn = -1;
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            // Row numbers are optional: without one, the row follows the last. "5" becomes 4, and
            // "0" becomes -1, which the next check rejects along with repeated and descending
            // rows.
            row = r.isEmpty() ? lastRow + 1 : r.toInt(&ok) - 1;
            if (!ok || row <= lastRow || row >= kMaxRows) {
                Fail(QStringLiteral("row \"%1\" out of order or beyond the sheet").arg(r));
                return false;
            }
            lastRow = row;
        } else if (xml.name() == u"c") {
            if (row < 0) {
                Fail(QStringLiteral("cell outside a row"));
                return false;
            }
            const QStringView ref = xml.attributes().value(QLatin1String("r"));
            // A cell without a reference takes the column after the previous cell; after column 2
            // it is 3. A given reference must name the current row and a column further right.
            int column = lastColumn + 1;
            int refRow = row;
            if (!ref.isEmpty() && !ParseCellRef(ref, &column, &refRow)) {
                Fail(QStringLiteral("cell reference \"%1\" is not valid").arg(ref));
                return false;
            }
            if (refRow != row || column <= lastColumn || column >= kMaxColumns) {
                Fail(QStringLiteral("cell \"%1\" out of order").arg(ref));
                return false;
            }
            // Moved on before the text is known, so an empty cell still counts for the position of
            // the next one.
            lastColumn = column;
            if (!CellText(xml, row, column, &text))
                return false;
            if (!text.isEmpty()) {
                // Gaps are filled so that the list index equals the column: text in columns 0 and
                // 3 gives four entries, the middle two empty. Empty cells add nothing themselves,
                // so a row ends at its last cell with text.
                while (cells.size() < column)
                    cells << QString();
                cells << text;
            }
        }
        return true;
    });
    // A sink that asked to stop yields 0 here and must not be called again; after a failure the
    // unfinished row is dropped.
    if (rc != 0 || stopped)
        return rc;
    // No further row start follows the last row, so it is delivered here.
    if (row >= 0 && !cells.isEmpty())
        sink(row, cells);
    return 0;
}
