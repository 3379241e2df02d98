// Any bytes as a conversion table in text form. The first two bytes choose how it is read:
//   byte 0: bits 0-2 the encoding (0, 2..6), bit 3 CSV (else TAB), bit 4 an RDB table,
//           bit 5 the file is encrypted (marker and key of the program), bit 6 no encoding check;
//   byte 1: bits 0-2 the search column, bits 3-5 the replacement column, bits 6-7 the first record
//           (RDB tables; other tables take their columns from the header).
// The rest is the file. A loaded table has a search string in every row, a standard-form table
// one substitution per row, and the work copy of the file is gone afterwards.
#include "core/Decryption.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/Rc4.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    QDir().mkpath(FuzzSupport::FilePath(QStringLiteral("usr/work")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const short kEncodings[] = {0, 2, 3, 4, 5, 6};
    const uint8_t how = data[0];
    const uint8_t columns = data[1];
    QByteArray bytes = FuzzSupport::Bytes(data + 2, size - 2).toByteArray();
    const CZWTINI& ini = *CZWTApp::Instance()->GetINI();
    if (how & 0x20) {
        CRc4(CDecryption::Key()).Apply(bytes);
        bytes.prepend(ini.GetCryptFileCode().toLatin1());
    }
    const QString path = FuzzSupport::WriteInput(QStringLiteral("fuzz_table.txt"), bytes);

    CM030100_ConvTableFile reference(path, kEncodings[(how & 7) % 6]);
    reference.m_nFormat = (how & 0x08) ? CM030100_ConvTableFile::kFormatCsv : CM030100_ConvTableFile::kFormatTsv;
    if (how & 0x10) {
        reference.m_nRdb = 1;
        reference.m_nSearchField = columns & 7;
        reference.m_nReplaceField = (columns >> 3) & 7;
        reference.m_nFirstRecord = columns >> 6;
    }
    reference.SetTableInfo();
    CM030100_ConvTable table(reference, (how & 0x40) != 0);
    const int result = table.LoadData();

    const QString work = CDecryption::WorkCopyPath(ini.MakeAbsolutePath(ini.GetUsrFolder()), QFileInfo(path).fileName());
    if (QFileInfo::exists(work))
        std::abort(); // a work copy left behind
    if (result != 0) {
        if (table.GetRecordCount() != 0 || !table.GetScript().isEmpty())
            std::abort(); // a failed load changed the table
        return 0;
    }
    for (int i = 0; i < table.GetRecordCount(); ++i)
        if (table.GetRecord(i).GetSearch().isEmpty())
            std::abort();
    if (table.GetForm() == CM030100_ConvTableFile::kFormStandard
        && table.GetScript().count(QStringLiteral("($_ =~ s/")) < table.GetRecordCount())
        std::abort();
    return 0;
}
