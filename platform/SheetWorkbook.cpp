/*
 * Tells workbook kinds apart by their leading bytes and hands the path to the matching reader.
 * Open reads eight bytes, then loads zip-based content through one reader and compound files
 * through another, after a scan that turns away encrypted packages. A caller gets either a loaded
 * workbook or null with a reason in *error.
 */
#include "platform/SheetWorkbook.h"

#include "platform/FileReason.h"
#include "platform/XlsWorkbook.h"
#include "platform/XlsxWorkbook.h"

#include <QFile>

namespace {
const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kEmptyZipMagic("PK\x05\x06", 4);
const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// A password-protected zip-based workbook is a compound file holding an encrypted package.
bool IsEncryptedPackage(QFile& file)
{
    // The name is stored as UTF-16LE; the explicit length keeps the zero bytes, at which a plain C
    // string would end.
    const QByteArray name("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    file.seek(0);
    QByteArray tail;
    while (!file.atEnd()) {
        const QByteArray chunk = tail + file.read(1 << 20);
        // Nothing new was read, so a failing read ends the loop even if atEnd stays false.
        if (chunk.size() == tail.size())
            break;
        if (chunk.contains(name))
            return true;
        // Carrying over the last 32 bytes finds a name split between two blocks.
        tail = chunk.right(name.size());
    }
    return false;
}
} // namespace

QString CSheetWorkbook::CellName(int row, int column)
{
    QString letters;
    // Letters have no zero digit, hence the n - 1: column 27 gives n = 28, B, then n = 1, A, so
    // "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

std::unique_ptr<CSheetWorkbook> CSheetWorkbook::Open(const QString& path, QString* error, bool* unsupported)
{
    if (unsupported)
        *unsupported = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, CFileReason::Of(file));
        return nullptr;
    }
    const QByteArray head = file.read(8);
    if (head.startsWith(kZipMagic) || head.startsWith(kEmptyZipMagic)) {
        file.close();
        auto book = std::make_unique<CXlsxWorkbook>();
        if (book->Load(path) == 0)
            return book;
        *error = book->ErrorText();
        return nullptr;
    }
    if (head == kCompoundMagic) {
        if (IsEncryptedPackage(file)) {
            *error = QStringLiteral("the workbook is password-protected");
            return nullptr;
        }
        file.close();
        auto book = std::make_unique<CXlsWorkbook>();
        if (book->Load(path) == 0)
            return book;
        *error = book->ErrorText();
        // The reader is destroyed on return, so its flag is copied out first.
        if (unsupported)
            *unsupported = book->Unsupported();
        return nullptr;
    }
    *error = QStringLiteral("not a workbook");
    return nullptr;
}
