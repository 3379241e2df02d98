/*
 * Turns the records of an RTG text file into a style sheet in memory, saves it and writes a result
 * log. ExecProc tests the outputs, then ProcessRecords hands each record to the handler of its
 * kind. K records set files, title and range; J and S records gather in m_aJ and m_aS as one
 * block, which becomes flow items once a later record, or the end of the text, closes it. CreateDB
 * makes the column names, so K1 has to precede K5, and K5 the records that refer to columns.
 * SetKSXFName has to run before ExecProc.
 */
#include "prepare/E01_ConvertRTG2KSX.h"

#include "core/FileOwnerCheck.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/NumberFormat.h"
#include "core/ReadSVFile2.h"
#include "core/RunFileCheck.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E01_CheckRTGDB.h"
#include "prepare/E01_RTGDataJ.h"
#include "prepare/E01_RTGDataS.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {
const QString kConvertText = QStringLiteral("RTGファイルを変換しています...");

// A path of an RTG record or of the settings as this system opens it.
QString FsPath(const QString& path) { return QString(path).replace(u'\\', u'/'); }

int ToInt(const QString& text) { return CM00_KSXElement::ReadInt(text); }

CZWTApp* App() { return CZWTApp::Instance(); }

// True means the user cancelled. Without an application object there is no progress to step and
// the answer is false, so the conversion runs through.
bool StepAndCheckCancel()
{
    CZWTApp* app = App();
    return app && app->StepSubProgress();
}

// Line breaks of a text, CR LF counted once.
int CountLineBreaks(QStringView text)
{
    // "a", CR LF, "b", CR, "c", LF gives 3: the LF behind a CR is stepped over, while a CR or LF
    // on its own counts by itself.
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            ++count;
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (text[i] == u'\n') {
            ++count;
        }
    }
    return count;
}

// Statement texts hold single CR line breaks in memory.
QString StatementLineBreaks(const QString& text) { return ReplaceLineBreaks(text, QStringLiteral("\r")); }
} // namespace

// The file is opened here just to take its size for the result log. One that can't be opened
// raises no error yet; ProcessRecords meets that when it reads the text.
CE01_ConvertRTG2KSX::CE01_ConvertRTG2KSX(const QString& rtgPath)
    : m_strRTGFName(rtgPath), m_pKSX(std::make_unique<CKSX>())
{
    QFile file(FsPath(rtgPath));
    if (file.open(QIODevice::ReadOnly))
        m_nRTGSize = file.size();
}

CE01_ConvertRTG2KSX::~CE01_ConvertRTG2KSX() = default;

// ExecProc tests and saves to the name set here but does not call this itself. Without an
// application object the name stays as it was.
int CE01_ConvertRTG2KSX::SetKSXFName()
{
    if (CZWTApp* app = App())
        m_strKSXFName = CE01_CheckExportFile::ResolvePath(app->GetINI()->GetRtgFNameKsx());
    return 0;
}

int CE01_ConvertRTG2KSX::GetFieldCount() const { return int(m_pKSX->m_pFileProcess->m_pFldFormat->m_aOrder.size()); }

// Column numbers are 1-based, as in the RTG records; one outside the definitions gives an empty
// name rather than an error, so callers may pass an unchecked number.
QString CE01_ConvertRTG2KSX::GetFieldName(int n) const
{
    if (n < 1 || n > GetFieldCount())
        return QString();
    return m_pKSX->m_pFileProcess->m_pFldFormat->m_aOrder[size_t(n - 1)]->GetName();
}

// The valid range is 1 to the number of definitions CreateDB made, so with three columns 0 and 4
// both fail. The text goes to the log only, to show which setting was refused.
int CE01_ConvertRTG2KSX::CheckColumnNo(int column, const QString& text) const
{
    if (column >= 1 && column <= GetFieldCount())
        return 0;
    ZWT_LOG(1, QStringLiteral("CE01_ConvertRTG2KSX: RTG の列番号がフィールド定義にありません：%1 [ERROR]").arg(text));
    CMessageAlert(nullptr, 274, 273, MessageType::kError);
    return 1;
}

void CE01_ConvertRTG2KSX::ReportFailure(const QString& cause) const
{
    ZWT_LOG(1, QStringLiteral("CE01_ConvertRTG2KSX: %1：%2 [ERROR]").arg(cause, m_strRTGFName));
    CMessageAlert(nullptr, 9743, 9742, MessageType::kError, m_strRTGFName, cause);
}

// A path that can be reached but is not a file, such as a folder, fails here as well as a missing
// one.
int CE01_ConvertRTG2KSX::CheckExisting(const QString& path) const
{
    if (CheckFileReachable(path) != 0)
        return 1;
    if (QFileInfo(FsPath(path)).isFile())
        return 0;
    CMessageAlert(nullptr, 368, 367, MessageType::kError, path);
    return 1;
}

// ---- the run ----

int CE01_ConvertRTG2KSX::ExecProc()
{
    ZWT_TRACE("CE01_ConvertRTG2KSX::ExecProc");
    CZWTApp* app = App();
    m_bCancelled = false;
    // A single step stands in until ProcessRecords has read the text and knows the real total.
    if (app)
        app->SetProgress(kConvertText, 0, 1, 1);
    CE01_CheckExportFile check;
    std::optional<CFileOwnerCheck> owners; // keeps the new style sheet's lock until it is saved
    if (app)
        owners.emplace(*app, CFileOwnerCheck::Writer::kSave);
    // Both tests come before any record is read, so an output that can't be written costs no
    // conversion work. owners is filled exactly when app is set, which is why it may be
    // dereferenced behind the test of app.
    if (check.CheckConvertRTG2KSX() != 0 || (app && CRunFileCheck::CheckSaveTarget(*app, m_strKSXFName, false, *owners) != 0)) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (ProcessRecords() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Cancelling returns 0 like success; m_bCancelled is what tells the two apart. At this point
    // nothing has been saved.
    if (m_bCancelled)
        return 0;
    // Inside ProcessRecords a block is closed by the record that follows it. The last block has no
    // such record, so without this call its statements would be lost.
    if (CloseBlock() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    ClearBlock();
    if ((m_bCancelled = StepAndCheckCancel()))
        return 0;
    // Comes after the last block is closed, since the closing text is added to the flow behind the
    // items made so far.
    if (AppendK3() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if ((m_bCancelled = StepAndCheckCancel()))
        return 0;
    if (m_pKSX->Save(m_strKSXFName) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // The style sheet is already on disk here: cancelling now leaves it there and skips the result
    // log and the warning about dropped blocks.
    if ((m_bCancelled = StepAndCheckCancel()))
        return 0;
    if (ExportResultFile() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Dropped blocks don't stop the conversion, so they are reported together, once, by their
    // number.
    if (m_nDroppedBlocks > 0)
        CMessageAlert(nullptr, 9741, 9740, MessageType::kWarning, QString::number(m_nDroppedBlocks));
    StepAndCheckCancel();
    return 0;
}

int CE01_ConvertRTG2KSX::ProcessRecords()
{
    CReadSVFile2 reader(FsPath(m_strRTGFName), 0, QStringLiteral("\t"));
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    // One step for each line break, plus the four that ExecProc takes itself: after closing the
    // last block, after the K3 text, after saving and at the end. A text with 10 line breaks gives
    // a total of 14.
    if (CZWTApp* app = App())
        app->SetProgress(kConvertText, 0, CountLineBreaks(reader.GetFileTextView()) + 4, 1);
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            return 1;
        // Past this test fields[0] exists, which the choice of handler below depends on.
        if (reader.GetFieldCount() == 0)
            continue;
        QStringList fields;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            fields.append(reader.GetField(i));
        const QString& kind = fields[0];
        QString newKind;
        int result = 0;
        if (kind == u"K0") {
            result = DoProc_K0(fields);
        } else if (kind == u"K1") {
            result = DoProc_K1(fields);
        } else if (kind == u"K2") {
            result = DoProc_K2(fields);
        } else if (kind == u"K3") {
            // K4 has a branch of its own that does nothing. It still becomes the last kind further
            // down, unlike a record of unknown kind.
            result = DoProc_K3(fields);
        } else if (kind == u"K4") {
        } else if (kind == u"K5") {
            result = DoProc_K5(fields);
            // The title setting decides how the first record of the database is read, so the
            // column definitions are made directly after it is stored.
            if (result == 0)
                result = CreateDB();
        } else if (kind == u"K6") {
            result = DoProc_K6(fields);
        } else if (kind.startsWith(u'J')) {
            // The number behind the letter is left out: J1 and J12 both leave "J" as the last
            // kind. The count for the result log goes up before the handler looks at the fields,
            // so a record it ignores is counted too.
            newKind = QStringLiteral("J");
            ++m_nJCount;
            result = DoProc_J(fields);
        } else if (kind.startsWith(u'S')) {
            newKind = QStringLiteral("S");
            ++m_nSCount;
            result = DoProc_S(fields);
        }
        if (result != 0)
            return 1;
        // Exactly K0 to K6 pass. K7 or K10 leaves newKind empty, so the last kind stays that of
        // the record before and such a record doesn't separate two S records.
        if (kind.size() == 2 && kind[0] == u'K' && kind[1] >= u'0' && kind[1] <= u'6')
            newKind = kind;
        // Set after the handler has run, because DoProc_J and DoProc_S compare with the kind of
        // the record before theirs. Set earlier, they would see their own kind.
        if (!newKind.isEmpty())
            m_strLastKind = newKind;
        if ((m_bCancelled = StepAndCheckCancel()))
            return 0;
    }
    // A text without a single RTG record is no RTG file: converting it would pass an empty job
    // off as the file's contents.
    if (m_strLastKind.isEmpty()) {
        ReportFailure(QStringLiteral("RTG ファイルのレコード（K0～K6、J、S）がありません。"));
        return 1;
    }
    return 0;
}

// ---- K records ----

int CE01_ConvertRTG2KSX::DoProc_K0(const QStringList& fields)
{
    if (fields.size() == 2)
        m_pKSX->m_pExecution->m_pOutputText->m_strFName = fields[1];
    return 0;
}

int CE01_ConvertRTG2KSX::DoProc_K1(const QStringList& fields)
{
    if (fields.size() != 2)
        return 0;
    const QString& path = fields[1];
    CM0101_OrgDB& orgDB = *m_pKSX->m_pFileProcess->m_pOrgDB;
    // The start of the file name keeps a dot in a folder name from being taken for the extension:
    // in "C:\a.csv\data" the last dot is at 4 and the name starts at 9, so the format is tab. A
    // bare name without a dot gives 0 and -1, also tab.
    const qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    const bool csv = dot >= nameStart && path.mid(dot) == u".csv";
    orgDB.m_nFormat = csv ? CM010101_Order::kComma : CM010101_Order::kTab;
    if (CheckExisting(path) != 0)
        return 1;
    orgDB.AddOrder(path);
    return 0;
}

int CE01_ConvertRTG2KSX::DoProc_K2(const QStringList& fields)
{
    if (fields.size() < 2)
        return 0;
    // Every file is tested before the flow item is added, so a missing one stops the conversion
    // without an item for it.
    const QStringList files = fields.mid(1);
    for (const QString& file : files)
        if (CheckExisting(file) != 0)
            return 1;
    // The item is tied to output record number 1, which puts the opening text at the start of the
    // output.
    CM0503_If* item = AppendFileItem(QStringLiteral("開始時"), QStringLiteral("先頭テキスト"), QStringLiteral("【特定数値】"),
                                     QStringLiteral("1"));
    QString text;
    const int result = ReadTextFiles(files, QStringLiteral("先頭テキスト（K2）"), &text);
    item->GetChildren().front()->AsStyleBun()->GetLink()->SetText(StatementLineBreaks(text));
    return result;
}

// The files are tested now but read only by AppendK3 at the end, as their text belongs behind all
// blocks. Clearing the list first makes a later K3 record replace an earlier one instead of adding
// to it.
int CE01_ConvertRTG2KSX::DoProc_K3(const QStringList& fields)
{
    m_aK3Files.clear();
    for (qsizetype i = 1; i < fields.size(); ++i) {
        if (CheckExisting(fields[i]) != 0)
            return 1;
        m_aK3Files.append(fields[i]);
    }
    return 0;
}

int CE01_ConvertRTG2KSX::DoProc_K5(const QStringList& fields)
{
    if (fields.size() != 2)
        return 0;
    // The value 1 makes record 1 the title and record 2 the first data record; other values give 0
    // and 1. Input files added by K1 so far get the same pair as the database. A K5 behind a K6
    // therefore replaces the first record K6 had set.
    const bool title = ToInt(fields[1]) == 1;
    CM0101_OrgDB& orgDB = *m_pKSX->m_pFileProcess->m_pOrgDB;
    orgDB.m_nTitleRec = title ? 1 : 0;
    orgDB.m_nFirstRec = title ? 2 : 1;
    for (auto& order : orgDB.m_aOrder) {
        order->m_nTitleRec = orgDB.m_nTitleRec;
        order->m_nFirstRec = orgDB.m_nFirstRec;
    }
    return 0;
}

int CE01_ConvertRTG2KSX::CreateDB()
{
    ZWT_TRACE("CE01_ConvertRTG2KSX::CreateDB");
    CM0101_OrgDB& orgDB = *m_pKSX->m_pFileProcess->m_pOrgDB;
    CM0102_FldFormat& fldFormat = *m_pKSX->m_pFileProcess->m_pFldFormat;
    // The code below uses front() freely and relies on this test.
    if (orgDB.m_aOrder.empty()) {
        ReportFailure(QStringLiteral("タイトル指定（K5）の前にオリジナルDB（K1）が指定されていません。"));
        ZWT_TRACE_ERROR();
        return 1;
    }
    // The check may set m_nTitleRec to 0 in the database and its first file, so it has to come
    // before LoadOrgDB reads by that setting.
    if (orgDB.m_nTitleRec == 1) {
        CE01_CheckRTGDB check(orgDB.m_aOrder.front().get(), orgDB.m_nTitleRec);
        if (check.ExecProc() != 0) {
            ReportFailure(QStringLiteral("オリジナルDBを読み込めません：") + orgDB.m_aOrder.front()->GetFName());
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    // A second title record setting makes the definitions again rather than adding a second set.
    // The files are read again, since the title setting may have changed since the last read.
    fldFormat.m_aOrder.clear();
    for (auto& order : orgDB.m_aOrder)
        order->ClearStamp();
    orgDB.LoadOrgDB(1); // a refused file keeps its place, so the list is as long as before
    const CM010101_OrgDBRecord names = orgDB.m_aOrder.front()->GetTitleRecord();
    if (names.IsNull()) { // the first file was refused: it was reported
        ReportFailure(QStringLiteral("オリジナルDBを読み込めません：") + orgDB.m_aOrder.front()->GetFName());
        ZWT_TRACE_ERROR();
        return 1;
    }
    // m_nNum counts every column, m_nKSX only the named ones. The names A, empty, C get m_nNum 1,
    // 2, 3, while A and C get m_nKSX 1 and 2. The nameless column keeps its place in the list,
    // otherwise column number 3 of an RTG record would no longer find C.
    int used = 0;
    for (int i = 0; i < names.GetFieldCount(); ++i) {
        const QString name = names.GetValue(i);
        auto order = std::make_unique<CM010201_Order>(&fldFormat, name, 0);
        order->m_nNum = i + 1;
        if (!name.isEmpty()) {
            order->m_nKSX = ++used;
            order->m_aLayout = {used};
        }
        fldFormat.m_aOrder.push_back(std::move(order));
    }
    return 0;
}

// A record with 5 and 20 adds a selection on the record number up to 20 and starts reading at
// record 5. "A" in the first place leaves both limits alone, and an empty second value adds no
// selection.
int CE01_ConvertRTG2KSX::DoProc_K6(const QStringList& fields)
{
    if (fields.size() != 3 || fields[1] == u"A")
        return 0;
    if (!fields[2].isEmpty())
        m_pKSX->m_pRecordSelection->AddField(App() ? App()->GetINI()->GetSysFldReservedNameDbRecNo() : QString(),
                                             QStringLiteral("の数字が"), QStringLiteral("【特定数値】"), fields[2],
                                             QStringLiteral("以下"));
    // A start of 1 or less is passed over, so the first record set by K5 stands and a title record
    // isn't read as data.
    const int first = ToInt(fields[1]);
    if (!fields[1].isEmpty() && first >= 2) {
        CM0101_OrgDB& orgDB = *m_pKSX->m_pFileProcess->m_pOrgDB;
        orgDB.m_nFirstRec = first;
        for (auto& order : orgDB.m_aOrder)
            order->m_nFirstRec = first;
    }
    return 0;
}

// ---- J and S records ----

int CE01_ConvertRTG2KSX::DoProc_J(const QStringList& fields)
{
    if (fields.size() < 5)
        return 0;
    // Conditions come before the settings they govern, so a J right after an S begins a new block
    // and the old one has to be built first. Consecutive J records simply add conditions to the
    // same block.
    if (m_strLastKind == u"S") {
        if (CloseBlock() != 0)
            return 1;
        ClearBlock();
    }
    return AppendJ(fields);
}

int CE01_ConvertRTG2KSX::DoProc_S(const QStringList& fields)
{
    if (m_strLastKind == u"S") {
        // The number behind the letter: "S2" gives 2.
        const int n = ToInt(fields[0].mid(1));
        // Without conditions each S is a statement of its own, so the one before is written out as
        // soon as the next arrives.
        if (m_aJ.empty()) {
            if (AppendStyleBun() != 0)
                return 1;
            // Within a block with conditions, a higher number than that of the last S closes it,
            // while the same or a lower one joins it. After an S with number 1, "S2" starts afresh
            // without conditions and another "S1" becomes the alternative that AppendBranch places
            // last.
            ClearBlock();
        } else if (n > (m_aS.empty() ? 0 : m_aS.back()->GetProcessNo())) {
            if (AppendBranch() != 0)
                return 1;
            ClearBlock();
        }
    }
    if (fields.size() < 5)
        return 0;
    if (AppendS(fields) != 0)
        return 1;
    return AppendNewField(*m_aS.back());
}

// The record joins the block only once CreateData has accepted it, so m_aJ holds complete
// conditions.
int CE01_ConvertRTG2KSX::AppendJ(const QStringList& fields)
{
    auto record = std::make_unique<CE01_RTGDataJ>(this, fields);
    if (record->CreateData() != 0)
        return 1;
    const int number = record->GetConditionNo();
    m_aJ.push_back(std::move(record));
    // Only the first condition of a block moves the sequence, and m_nBranchNo is still the number
    // of the branch built last. After branch 1, a block for condition 1 raises the sequence from 1
    // to 2, and one for condition 2 starts again at 1. A lower number leaves it alone, as
    // AppendBranch drops that block.
    if (m_aJ.size() == 1) {
        if (m_nBranchNo < number)
            m_nBlockSeq = 1;
        else if (m_nBranchNo == number)
            ++m_nBlockSeq;
    }
    return 0;
}

int CE01_ConvertRTG2KSX::AppendS(const QStringList& fields)
{
    // In a block with conditions at sequence 2 the first S gets 2 and the next 3, the same numbers
    // AppendBranch puts into the statement names. Without conditions it is 1, and m_nBlockSeq is
    // set to match for AppendStyleBun.
    int sequence = 1;
    if (!m_aJ.empty())
        sequence = m_nBlockSeq + (m_aS.empty() ? 0 : 1);
    else
        m_nBlockSeq = 1;
    auto record = std::make_unique<CE01_RTGDataS>(this, fields, sequence);
    if (record->CreateData() != 0)
        return 1;
    m_aS.push_back(std::move(record));
    return 0;
}

// A count of "A" takes the whole column, a positive number cuts out that many characters, and 0
// means the setting needs no new field. The field is built apart and handed over last, so a table
// that is missing or can't be loaded leaves no half-made field in the text process.
int CE01_ConvertRTG2KSX::AppendNewField(const CE01_RTGDataS& record)
{
    const QString count = record.GetCharCount();
    if (count != u"A" && ToInt(count) <= 0)
        return 0;
    CM04_TextProcess& process = *m_pKSX->m_pTextProcess;
    auto field = std::make_unique<CM0402_NewField>(&process);
    field->m_strName = record.GetNewFieldName();
    field->m_nNum = process.GetCount() + 1;
    // A column number outside the definitions gives a field without an input column; its prefix
    // and suffix are still set.
    if (record.GetB() >= 1 && record.GetB() <= GetFieldCount()) {
        auto in = std::make_unique<CM040201_InField>(field.get(), GetFieldName(record.GetB()));
        in->m_nNum = 1;
        field->AddInField(std::move(in));
    }
    field->m_pAdditionalWord->SetFromDialog({{record.GetPrefix(), 1}, {record.GetSuffix(), 1}});
    if (count != u"A")
        field->m_pStringSelection->m_pXtract->SetFromDialog({1, 1, ToInt(count)});
    for (const QString& path : record.GetTables()) {
        if (CheckExisting(path) != 0)
            return 1;
        auto table = std::make_unique<CM04020301_File>(field->m_pConversionTable.get(), path, 0);
        // Numbered from the tables already added, so they keep the order of the record: 1, 2, 3.
        table->m_nNum = field->m_pConversionTable->GetCount() + 1;
        if (table->SetTableInfo() != 0) {
            ReportFailure(QStringLiteral("変換テーブルを読み込めません：") + path);
            return 1;
        }
        field->m_pConversionTable->AddFile(std::move(table));
    }
    process.AddNewField(std::move(field));
    return 0;
}

// ---- flow items ----

QString CE01_ConvertRTG2KSX::StatementText(const CE01_RTGDataS& record) const
{
    // Without a new field the prefix and suffix are the whole statement. With one they already sit
    // in the field AppendNewField made, so the statement only refers to it by name and doesn't
    // repeat them.
    if (!record.ShowsNewField())
        return StatementLineBreaks(record.GetPrefix() + record.GetSuffix());
    const QString placeholder = App() ? App()->GetINI()->GetSysRepWordFieldName() : QStringLiteral("%field_name%");
    return TextTemplate::ReplaceTokens(m_pKSX->m_pInitial->m_XMLField.GetComment(),
                                       {{placeholder, record.GetNewFieldName()}});
}

QString CE01_ConvertRTG2KSX::StatementName(const CE01_RTGDataS& record, int sequenceNo) const
{
    // With A 1, B 3, the column "Name" and sequence 2 the result is "S1_3_Name_2".
    return TextTemplate::FillS(QStringLiteral("S%s_%s_%s_%s"),
                               {QString::number(record.GetA()), QString::number(record.GetB()),
                                GetFieldName(record.GetB()), QString::number(sequenceNo)});
}

// The definition and the flow node are separate objects joined by the link; the flow takes
// ownership of the node and the caller gets a plain pointer. AppendBranch relies on the new item
// landing behind the children already there.
CM0503_If* CE01_ConvertRTG2KSX::NewIf(CM0500_StyleItem* parent)
{
    CM05_ProcedureFlow& flow = *m_pKSX->m_pProcedureFlow;
    auto node = std::make_unique<CM0503_If>(&flow, parent);
    node->SetLink(m_pKSX->m_pIfDefinitions->CreateIf(), false);
    CM0503_If* added = flow.AddIf(std::move(node));
    parent->InsertAfter(added, nullptr);
    return added;
}

// Makes a new definition on each call. To show the same statement in a second place, AppendBranch
// uses a shortcut to the first node instead of calling this again.
CM0501_StyleBun* CE01_ConvertRTG2KSX::NewStyleBun(CM0500_StyleItem* parent, const QString& name, const QString& text)
{
    CM05_ProcedureFlow& flow = *m_pKSX->m_pProcedureFlow;
    auto node = std::make_unique<CM0501_StyleBun>(&flow, parent);
    CM0602_StyleBun* definition = m_pKSX->m_pStyleDefinitions->CreateStyleBun();
    definition->SetText(text);
    node->SetLink(definition, false);
    node->m_strName = name;
    CM0501_StyleBun* added = flow.AddStyleBun(std::move(node));
    parent->InsertAfter(added, nullptr);
    return added;
}

// The presence of conditions decides between a plain statement and a branch. The lists stay
// filled, so the caller has to call ClearBlock before gathering the next block, or the old records
// would be built again.
int CE01_ConvertRTG2KSX::CloseBlock() { return m_aJ.empty() ? AppendStyleBun() : AppendBranch(); }

void CE01_ConvertRTG2KSX::ClearBlock()
{
    m_aJ.clear();
    m_aS.clear();
}

// An empty block is no error: it is what ExecProc finds when the text ends without an open
// setting. Taking the front is enough, since DoProc_S closes a block without conditions before
// adding another S.
int CE01_ConvertRTG2KSX::AppendStyleBun()
{
    if (m_aS.empty())
        return 0;
    const CE01_RTGDataS& s0 = *m_aS.front();
    NewStyleBun(m_pKSX->m_pProcedureFlow.get(), StatementName(s0, m_nBlockSeq), StatementText(s0));
    return 0;
}

// Builds one block: its conditions become one or more If items in a branch, each leading to the
// first S, and a second S follows as an item without conditions. A block lacking either side adds
// nothing.
int CE01_ConvertRTG2KSX::AppendBranch()
{
    ZWT_TRACE("CE01_ConvertRTG2KSX::AppendBranch");
    if (m_aJ.empty() || m_aS.empty())
        return 0;
    const CE01_RTGDataS& s0 = *m_aS.front();
    const int condition = m_aJ.front()->GetConditionNo();
    // Condition numbers may repeat or rise but not fall, as just the last branch can be extended.
    // With branch 2 built, a block for condition 1 is logged and counted, and the conversion goes
    // on without it.
    if (condition == 0 || condition < m_nBranchNo) {
        ZWT_LOG(1, QStringLiteral("CE01_ConvertRTG2KSX::AppendBranch() 条件No.%1 の設定を変換しません：%2 [ERROR]")
                       .arg(condition)
                       .arg(s0.GetOutputField()));
        ++m_nDroppedBlocks;
        return 0;
    }
    CM05_ProcedureFlow& flow = *m_pKSX->m_pProcedureFlow;
    CM0500_StyleItem* branch = nullptr;
    // Condition numbers 1, 1, 2 give two branches: the second block is added to the first branch,
    // the third opens a new one.
    if (condition > m_nBranchNo || flow.GetBranchRegistry().empty()) {
        m_nBranchNo = condition;
        branch = flow.AddBranch(std::make_unique<CM0502_Branch>(&flow, &flow));
        flow.InsertAfter(branch, nullptr);
    } else {
        branch = flow.GetBranchRegistry().back().get();
    }
    // Marks where this block's items begin, since a continued branch already holds those of
    // earlier blocks.
    const size_t first = branch->GetChildren().size();
    CM0503_If* current = NewIf(branch);
    int index = 1;
    const QString fieldName = GetFieldName(s0.GetB());
    for (const auto& j : m_aJ) {
        // The question is asked once per conversion, at the first such value; after OK later ones
        // pass without asking. Any other answer ends the conversion as a failure, before anything
        // is saved.
        if (j->HasSpecialChar() && !m_bWarned) {
            m_bWarned = true;
            const QString output = QStringLiteral("%1_%2 %3").arg(s0.GetA()).arg(s0.GetB()).arg(fieldName);
            CMessageAlert ask(nullptr, 340, 339, MessageType::kOkCancel, output, QString::number(j->GetConditionNo()),
                              j->GetRTGValue());
            if (ask.m_nResult != MessageAnswer::kOk) {
                ZWT_TRACE_ERROR();
                return 1;
            }
        }
        // Only the first condition of an If names it, and index tells apart the Ifs of one block:
        // the names end in 1, 2 and so on.
        if (current->m_strName.isEmpty())
            current->m_strName = TextTemplate::FillS(QStringLiteral("J%s_%s_%s_%s_%s"),
                                                     {QString::number(s0.GetA()), QString::number(s0.GetB()), fieldName,
                                                      QString::number(m_nBlockSeq), QString::number(index)});
        current->GetLink()->GetGroup()->AddField(j->GetName(), j->GetObject1(), j->GetObject2Label(),
                                                 j->GetObject2Value(), j->GetRelationalOperator());
        // The connective joins a condition to the one after it. For a OR b AND c, a stays alone in
        // the first If, while b and c share the second.
        if (j->GetConnective() == CE01_RTGDataJ::kOr) {
            current = NewIf(branch);
            ++index;
        }
    }
    const QString name = StatementName(s0, m_nBlockSeq);
    CM0501_StyleBun* own = nullptr;
    // Taken before the item for the second S is added, so that item doesn't receive the first
    // statement as well.
    const std::vector<CM0500_StyleItem*> items(branch->GetChildren().begin() + qsizetype(first), branch->GetChildren().end());
    for (CM0500_StyleItem* item : items) {
        // The Ifs of one block are alternatives for the same output, so the first gets the real
        // statement and the others shortcuts to it.
        if (!own)
            own = NewStyleBun(item, name, StatementText(s0));
        else
            flow.CreateStyleBunShortcut(item, *own, nullptr);
    }
    // This If gets no condition and stands behind the block's other items, which makes it the case
    // for records that none of them matched.
    if (m_aS.size() == 2) {
        const CE01_RTGDataS& s1 = *m_aS[1];
        CM0503_If* otherwise = NewIf(branch);
        NewStyleBun(otherwise, StatementName(s1, m_nBlockSeq + 1), StatementText(s1));
    }
    return 0;
}

// The new item brings its own statement, whose name is set here. The caller fills in the text
// afterwards through the first child, as both K2 and K3 do.
CM0503_If* CE01_ConvertRTG2KSX::AppendFileItem(const QString& ifName, const QString& statementName,
                                               const QString& valueKind, const QString& value)
{
    CM05_ProcedureFlow& flow = *m_pKSX->m_pProcedureFlow;
    CM0503_If* item = flow.InsertIfAfter(&flow, nullptr);
    item->m_strName = ifName;
    item->GetChildren().front()->AsStyleBun()->m_strName = statementName;
    const QString column = App() ? App()->GetINI()->GetSysFldReservedNameOutRecNo() : QString();
    item->GetLink()->GetGroup()->AddField(column, QStringLiteral("の数字が"), valueKind, value, QStringLiteral("と等しい"));
    return item;
}

// The texts are joined in the order of the list with nothing put between them. If a file fails,
// what was read before it stays in text, and the result tells the caller to stop.
int CE01_ConvertRTG2KSX::ReadTextFiles(const QStringList& files, const QString& what, QString* text) const
{
    for (const QString& file : files) {
        CReadSVFile2 reader(FsPath(file), 0, QString());
        if (reader.OpenFile() != 0 || reader.ReadFile() != 0) {
            ReportFailure(QStringLiteral("%1のファイルを読み込めません：%2").arg(what, file));
            return 1;
        }
        *text += reader.GetFileText();
    }
    return 0;
}

int CE01_ConvertRTG2KSX::AppendK3()
{
    ZWT_TRACE("CE01_ConvertRTG2KSX::AppendK3");
    // Without K3 files no item is made, so the style sheet gets no empty closing statement.
    if (m_aK3Files.isEmpty())
        return 0;
    // The condition compares the output record number with the last row, so no number has to be
    // given.
    CM0503_If* item = AppendFileItem(QStringLiteral("完了時"), QStringLiteral("末尾テキスト"), QStringLiteral("最終行"), QString());
    QString text;
    const int result = ReadTextFiles(m_aK3Files, QStringLiteral("末尾テキスト（K3）"), &text);
    item->GetChildren().front()->AsStyleBun()->GetLink()->SetText(StatementLineBreaks(text));
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

// ---- the result log ----

int CE01_ConvertRTG2KSX::ExportResultFile()
{
    ZWT_TRACE("CE01_ConvertRTG2KSX::ExportResultFile");
    const CM0101_OrgDB& orgDB = *m_pKSX->m_pFileProcess->m_pOrgDB;
    // Counts the records of the first input file alone, and is 0 if no K1 record named one.
    const qsizetype records = orgDB.m_aOrder.empty() ? 0 : qsizetype(orgDB.m_aOrder.front()->GetRecordCount());
    // The style sheet's size is read from disk, so this has to run after Save. The J and S figures
    // are those of the RTG text and can exceed what was converted, for instance when blocks were
    // dropped.
    const QStringList lines = {
        QStringLiteral("★★★　RTG 変換結果 ★★★"),
        QStringLiteral("●RTG ファイル"),
        QStringLiteral("・ファイル　：") + m_strRTGFName,
        QStringLiteral("・サイズ　　：%1バイト").arg(FormatThousands(m_nRTGSize)),
        QStringLiteral("・レコード数：%1").arg(records),
        QStringLiteral("・条件設定数：%1").arg(m_nJCount),
        QStringLiteral("・処理設定数：%1").arg(m_nSCount),
        QStringLiteral("●KSX ファイル"),
        QStringLiteral("・ファイル　：") + m_strKSXFName,
        QStringLiteral("・サイズ　　：%1バイト").arg(FormatThousands(QFileInfo(m_strKSXFName).size())),
        QStringLiteral("・条件文　　：%1").arg(m_pKSX->m_pIfDefinitions->GetIfCount()),
        QStringLiteral("・スタイル文：%1").arg(m_pKSX->m_pStyleDefinitions->GetStyleBunCount()),
        QStringLiteral("・加工列数　：%1").arg(m_pKSX->m_pTextProcess->GetCount()),
    };
    const QString path = CE01_CheckExportFile::ResolvePath(m_pKSX->m_pInitial->m_RTG.GetValue());
    QString why;
    // An empty path counts as a failure too and leaves why empty. A failure here makes ExecProc
    // return 1 although the style sheet has been saved.
    if (path.isEmpty() || CUtf16TextFile::WriteWhole(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), &why) != 0) {
        ZWT_LOG(1, QStringLiteral("CE01_ConvertRTG2KSX::ExportResultFile() 書き込めません：%1 %2 [ERROR]").arg(path, why));
        CMessageAlert::ShowCannotWrite(path, why);
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}
