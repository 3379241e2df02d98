/*
 * Turns sheet rows, shared strings and number formats into the XML parts of a workbook and packs
 * them into a zip on disk. WorkbookParts does the text work in memory and WriteZip does the file
 * work, with a list of name and bytes pairs passed between them. WriteWorkbook chains the two; a
 * test that has to alter a part, or wants a zip that is no workbook, calls the steps itself.
 * Nothing is kept between calls.
 */
#pragma once
// Builds small zip-based workbooks inside a test: a zip of the XML parts a workbook needs.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace XlsxFixture {

using Parts = QList<QPair<QString, QByteArray>>;

// Entries are stored in list order. False means the zip could not be created, an entry could not
// be opened or was written short, or closing failed; the path may then hold a partial file.
inline bool WriteZip(const QString& path, const Parts& parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, data] : parts) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(data) != data.size())
            return false;
        // The zip takes one open entry at a time, so this one ends before the next begins.
        f.close();
    }
    // Closing writes the zip's central directory, so the error code is read only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

struct Sheet {
    QString name;
    // Goes in unescaped, so a test can pass broken XML on purpose; an empty string gives a sheet
    // without rows.
    QString sheetData; // the <row> elements
};

// styleFormats: the numFmtId of each cell style (index = "s" attribute); customFormats: id → code.
inline Parts WorkbookParts(const QList<Sheet>& sheets, const QStringList& shared = {},
                           const QList<int>& styleFormats = {}, const QList<QPair<int, QString>>& customFormats = {},
                           bool date1904 = false)
{
    // The ampersand goes first; otherwise the one in a fresh "&lt;" would be escaped again.
    auto esc = [](QString s) { return s.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;"); };
    const QString ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QString book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                   "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + ns + "\">";
    book += date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
    book += "<sheets>";
    QString rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    Parts parts;
    // Sheet i is numbered i + 1 in its id, its relationship and its part name, and these must
    // agree: the first sheet is rId1 in sheet1.xml.
    for (int i = 0; i < sheets.size(); ++i) {
        const QString id = QString("rId%1").arg(i + 1);
        book += QString("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>").arg(esc(sheets[i].name)).arg(i + 1).arg(id);
        rels += QString("<Relationship Id=\"%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%3.xml\"/>")
                    .arg(id, ns).arg(i + 1);
        parts.append({QString("xl/worksheets/sheet%1.xml").arg(i + 1),
                      ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       + sheets[i].sheetData + "</sheetData></worksheet>").toUtf8()});
    }
    book += "</sheets></workbook>";
    rels += "<Relationship Id=\"rIdS\" Type=\"" + ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "<Relationship Id=\"rIdT\" Type=\"" + ns + "/styles\" Target=\"/xl/styles.xml\"/>";
    rels += "</Relationships>";
    QString sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // A string starting with "<" is taken as ready markup, such as rich text runs; others are
    // escaped and keep their outer spaces.
    for (const QString& s : shared)
        sst += s.startsWith("<") ? "<si>" + s + "</si>" : "<si><t xml:space=\"preserve\">" + esc(s) + "</t></si>";
    sst += "</sst>";
    QString styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
    for (const auto& [id, code] : customFormats)
        styles += QString("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(id).arg(esc(code));
    // This xf lies outside cellXfs and must not count: with styleFormats {0, 14}, s="1" means 14
    // and s="0" means 0.
    styles += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    for (int f : styleFormats)
        styles += QString("<xf numFmtId=\"%1\" applyNumberFormat=\"1\"/>").arg(f);
    styles += "</cellXfs></styleSheet>";
    // Each prepend lands in front of the last, so the zip begins with [Content_Types].xml and ends
    // with the sheets.
    parts.prepend({"xl/styles.xml", styles.toUtf8()});
    parts.prepend({"xl/sharedStrings.xml", sst.toUtf8()});
    parts.prepend({"xl/_rels/workbook.xml.rels", rels.toUtf8()});
    parts.prepend({"xl/workbook.xml", book.toUtf8()});
    parts.prepend({"_rels/.rels",
                   ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                    "Id=\"rId1\" Type=\"" + ns + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
                       .toUtf8()});
    parts.prepend({"[Content_Types].xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    return parts;
}

inline bool WriteWorkbook(const QString& path, const QList<Sheet>& sheets, const QStringList& shared = {},
                          const QList<int>& styleFormats = {},
                          const QList<QPair<int, QString>>& customFormats = {}, bool date1904 = false)
{
    return WriteZip(path, WorkbookParts(sheets, shared, styleFormats, customFormats, date1904));
}

} // namespace XlsxFixture
