#pragma once
// A zip-based workbook (.xlsx, .xlsm): the workbook, its relations, shared strings and styles are
// read once; a sheet is streamed row by row. Every part read is capped in size, so a zip bomb or
// a huge cell reference fails instead of exhausting memory.
#include "platform/SheetWorkbook.h"

#include <QHash>
#include <QVector>
#include <memory>

class QuaZip;
class QXmlStreamReader;

class CXlsxWorkbook : public CSheetWorkbook {
public:
    // The most uncompressed bytes read from one part of the workbook.
    static constexpr qint64 kMaxPartBytes = qint64(1) << 30;

    explicit CXlsxWorkbook(qint64 partLimit = kMaxPartBytes);
    ~CXlsxWorkbook() override;
    int Load(const QString& path); // 0 success, 1 failure with ErrorText()

    QStringList SheetNames() const override { return m_names; }
    int ReadSheet(int index, const RowSink& sink) override;

private:
    using ElementHandler = std::function<bool(QXmlStreamReader&)>;
    // Streams one part through the handler, which sees every start element. 0 success.
    int ParsePart(const QString& part, bool required, const ElementHandler& onStart);
    struct Relation {
        QString type;
        QString target; // part name inside the zip
    };
    int ReadRelations(const QString& relsPart, const QString& baseFolder, bool required,
                      QHash<QString, Relation>* out);
    int LoadWorkbook();
    int LoadSharedStrings(const QString& part);
    int LoadStyles(const QString& part);
    bool CellText(QXmlStreamReader& xml, int row, int column, QString* text);

    std::unique_ptr<QuaZip> m_zip;
    QStringList m_names;
    QStringList m_sheetParts;
    QStringList m_shared;
    QStringList m_xfFormat;        // format code per cell style index
    QVector<bool> m_xfIsDate;
    bool m_date1904 = false;
    bool m_fullCalcOnLoad = false; // calcPr: every formula is recalculated when the workbook opens
    qint64 m_partLimit;
};
