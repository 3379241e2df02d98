/*
 * Reads a style sheet file into nine section objects and writes them back as one XML text behind a
 * version tag. Opening goes from file to text, version check, element tree and sections, and last
 * binds the flow to definitions that must be loaded by then. Saving prunes the definitions, builds
 * the tree and writes the text held in m_strXML. Both directions share the table from Sections(),
 * which fixes the names and the file order. The document also owns the conversion-table cache,
 * which is compared with the disk before a run.
 */
#include "model/KSX.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/FileReason.h"
#include "platform/TextEncoding.h"
#include "platform/Utf16TextFile.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"

#include <QFile>
#include <algorithm>
#include <QLocale>
#include <QRegularExpression>

namespace {
const QString kRoot = QStringLiteral("kelvaran_style_sheet");

// The escaping rules, stated at the head of every file.
const char16_t* const kHeadComments[] = {
    u"★★ 注意事項：xml化前の変換 ★★",
    u"★ １）既存の全角「＜＞”＆￥」 は前に￥を付加 ★",
    u"★ ２）メタ文字（半角の「＜＞”＆」）を全角に、改行を「￥ｎ」に変換。 ★",
    u"★★ 注意事項：xmlから読み出し後の変換 ★★",
    u"★ １）前に￥のない全角「＜＞”＆」を半角に、前に￥のない「￥ｎ」を改行に変換。 ★",
    u"★ ２）￥の後に全角「＜＞”＆￥」があれば、￥を削除 ★",
};

// The comments written before each section, in section order.
const QList<const char16_t*> kSectionComments[] = {
    {u"★★★ ファイル ★★★"},
    {u"★★★ レコード（行）抽出 ★★★"},
    {u"★★★ ソートキー設定 ★★★"},
    {u"★★★ 列データ加工 ★★★", u"★★ 処理内容一覧 ★★"},
    {u"★★★スタイル処理（メイン）／フォルダウィンドウ ★★★"},
    {u"★★★ スタイル処理終了 ★★★", u"★★★ スタイル文 ★★★"},
    {u"★★★ 条件設定 ★★★"},
    {u"★★★ テスト実行・一括実行 ★★★"},
    {u"★ システム初期値 ★"},
};

} // namespace

CKSX::CKSX(const QString& path)
{
    // Init empties the path, so the path can only be set after it.
    Init();
    m_strPathName = path;
}

CKSX::~CKSX() { Clear(); }

void CKSX::Init()
{
    m_strPathName.clear();
    m_pFileProcess = std::make_unique<CM01_FileProcess>(this);
    m_pRecordSelection = std::make_unique<CM02_RecordSelection>(this);
    m_pSortKeys = std::make_unique<CM03_SortKeys>(this);
    m_pTextProcess = std::make_unique<CM04_TextProcess>(this);
    m_pProcedureFlow = std::make_unique<CM05_ProcedureFlow>(this);
    m_pStyleDefinitions = std::make_unique<CM06_StyleDefinitions>(this);
    m_pIfDefinitions = std::make_unique<CM07_IfDefinitions>(this);
    m_pExecution = std::make_unique<CM08_Execution>(this);
    m_pInitial = std::make_unique<CM09_Initial>(this);
    m_pUndoProcedureFlow = std::make_unique<CM05_UndoProcedureFlow>(this);
    m_aConvTable.clear();
    m_bModified = false;
    m_bOptionsModified = false;
    m_strVersionTag.clear();
    m_strXML.clear();
}

// Leaves the section pointers null until Init runs again, and does not touch the path, the texts
// or the modified flags. The sections go before the cached tables, because conversion-table
// references inside them point to those tables without owning them.
void CKSX::Clear()
{
    m_pFileProcess.reset();
    m_pRecordSelection.reset();
    m_pSortKeys.reset();
    m_pTextProcess.reset();
    m_pProcedureFlow.reset();
    m_pStyleDefinitions.reset();
    m_pIfDefinitions.reset();
    m_pExecution.reset();
    m_pInitial.reset();
    m_pUndoProcedureFlow.reset();
    m_aConvTable.clear();
}

int CKSX::Open()
{
    ZWT_TRACE("CKSX::Open");
    // Kept here because ResetSections further down sets both flags to false, and a cancel during
    // the linking has to give them back.
    const bool modified = m_bModified;
    const bool optionsModified = m_bOptionsModified;
    // The five steps announced are one here, one after the parse and three in ResolveLinks; a step
    // added or removed must be matched in kOpenProgressSteps.
    BeginOpenProgress();
    if (StepOpenProgress())
        return kCancelled;
    // A file that cannot be read, or holds no valid text, was reported as such; it is not malformed.
    if (LoadFile2KSX() != 0) {
        ZWT_LOG(1, QStringLiteral("CKSX::Open() [ERROR]"));
        return kFailed;
    }
    // Checked before the XML is parsed, so a newer file gets the version warning and not the
    // message for a malformed one.
    if (CheckVersion()) {
        ZWT_TRACE_ERROR();
        return kFailed;
    }
    QString error;
    std::unique_ptr<CXmlElement> root = CXmlReader::Parse(m_strXML, &error);
    if (!root) {
        ZWT_LOG(1, QStringLiteral("CKSX::Open() XML: %1").arg(error));
        return Refuse();
    }
    if (StepOpenProgress())
        return kCancelled; // the user's cancel, no error
    CZWTApp* app = CZWTApp::Instance();
    const bool autoMode = app && app->IsAutoMode();
    // The question is for interactive use only: an automatic run loads such a sheet without
    // asking. Any answer other than Yes ends the open while the old sections are still untouched.
    if (!autoMode && root->Attribute(QStringLiteral("edition")) == u"ZWV") {
        CMessageAlert ask(nullptr, 394, 393, MessageType::kYesNo);
        if (ask.m_nResult != MessageAnswer::kYes) {
            if (app)
                app->CancelProgress(); // the open ends as after a cancel
            return kCancelled;
        }
    }
    // Load into fresh sections, and leave fresh ones behind when a section fails half way.
    ResetSections();
    if (GetChildNode(*root) != 0) {
        ResetSections();
        return Refuse();
    }
    if (ResolveLinks())
        return DropCancelledRead(modified, optionsModified);
    return kOpened;
}

int CKSX::DropCancelledRead(bool modified, bool optionsModified)
{
    // Nothing half-bound stays behind a cancel; the flags are as before the open.
    ResetSections();
    // The flags are put back after the reset, since Init inside ResetSections has just cleared
    // them.
    m_bModified = modified;
    m_bOptionsModified = optionsModified;
    return kCancelled;
}

void CKSX::BeginOpenProgress()
{
    if (CZWTApp* app = CZWTApp::Instance())
        app->SetProgress(QStringLiteral("KSXファイルを読み込んでいます..."), 0, kOpenProgressSteps, 1);
}

bool CKSX::StepOpenProgress()
{
    CZWTApp* app = CZWTApp::Instance();
    return app && app->StepSubProgress();
}

// The two kinds of link are bound in separate passes, so a cancel is noticed between them. After a
// true result the nodes may be bound only in part, and the caller has to discard the sections.
bool CKSX::ResolveLinks()
{
    if (StepOpenProgress())
        return true;
    m_pProcedureFlow->ResolveAllStyleBuns();
    if (StepOpenProgress())
        return true;
    m_pProcedureFlow->ResolveAllIfs();
    return StepOpenProgress();
}

// Works on the document itself, not on a copy, so the definitions in memory change as well as the
// saved ones. The ids are copied into the nodes last, because they are final only after both sets
// have been pruned and renumbered.
void CKSX::DeleteUnusedDefinitions()
{
    m_pProcedureFlow->ResolveUnbound();
    m_pStyleDefinitions->DeleteUnusedStyleBun(*m_pProcedureFlow);
    m_pIfDefinitions->DeleteUnusedIf(*m_pProcedureFlow);
    m_pProcedureFlow->UpdateLinkIds();
}

// Replaces all sections with default ones and empties the undo level and the table cache too.
// Path, version tag and XML text are carried across because Init clears them; Refuse, for one,
// still needs the path for its message.
void CKSX::ResetSections()
{
    const QString path = m_strPathName;
    const QString tag = m_strVersionTag;
    const QString xml = m_strXML;
    Clear();
    Init();
    m_strPathName = path;
    m_strVersionTag = tag;
    m_strXML = xml;
}

int CKSX::Refuse()
{
    ZWT_LOG(1, QStringLiteral("CKSX::Open() [ERROR]"));
    CMessageAlert(nullptr, 374, 373, MessageType::kError, m_strPathName);
    return kFailed;
}

int CKSX::LoadFile2KSX()
{
    ZWT_TRACE("CKSX::LoadFile2KSX");
    QFile file(m_strPathName);
    if (!file.open(QIODevice::ReadOnly)) {
        ZWT_TRACE_ERROR();
        CMessageAlert::ShowFileError(m_strPathName, CFileReason::Of(file));
        return 1;
    }
    QByteArray bytes = file.readAll();
    // readAll can return part of the file when reading fails, so the error state is tested before
    // the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        ZWT_TRACE_ERROR();
        CMessageAlert::ShowFileError(m_strPathName, CFileReason::Of(file));
        return 1;
    }
    // The mark FF FE is optional. Without it the decoding starts at byte 0, still as UTF-16LE.
    const qsizetype skip = bytes.startsWith("\xFF\xFE") ? 2 : 0;
    if ((bytes.size() - skip) % 2 != 0) { // not UTF-16LE, or cut short
        ZWT_TRACE_ERROR();
        CMessageAlert(nullptr, 374, 373, MessageType::kError, m_strPathName);
        return 1;
    }
    QString text;
    const CTextEncoding::Result decoded = CTextEncoding::DecodeUtf16(bytes, false, skip, text);
    if (!decoded.ok()) { // a lone surrogate: never passed on as "?" in the output
        ZWT_TRACE_ERROR();
        CMessageAlert::ShowBadText(m_strPathName, CTextEncoding::kUtf16LE, decoded);
        return 1;
    }
    bytes = QByteArray();
    // For "<2.0><?xml ..." the position is 5: the first five characters give the tag "2.0" once
    // the brackets are removed, and the XML starts at "<?". With "<?" at 0 or absent, the tag
    // stays empty and the whole text is taken as XML.
    const qsizetype at = text.indexOf(u"<?");
    if (at > 0) {
        m_strVersionTag = text.left(at);
        m_strVersionTag.remove(u'<').remove(u'>');
        m_strXML = text.mid(at);
    } else {
        m_strVersionTag.clear();
        m_strXML = text;
    }
    return 0;
}

// Reads only the leading number, so "2.0" gives 2.0, "2.1b" gives 2.1 and "abc" gives 0. The C
// locale keeps the point as the decimal sign whatever the user's regional settings are.
double CKSX::VersionValue(const QString& tag)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(tag);
    return m.hasMatch() ? QLocale::c().toDouble(m.captured(0).trimmed()) : 0.0;
}

bool CKSX::CheckVersion() const
{
    if (VersionValue(m_strVersionTag) <= kVersion)
        return false;
    CMessageAlert(nullptr, 392, 391, MessageType::kWarning);
    return true;
}

// The functions hold a reference to the document's unique_ptr, not to the section behind it. They
// therefore reach whatever section the member holds when called, and must not outlive the
// document.
template <typename T>
CKSX::Section CKSX::MakeSection(const char16_t* name, T& section)
{
    return {QString::fromUtf16(name), [&section](const CXmlElement& node) { return section->OpenKSX(node); },
            [&section](CXmlElement& element) { return section->Save(element); }};
}

std::vector<CKSX::Section> CKSX::Sections() const
{
    // BuildXml is const and uses only the save functions, but the same table carries the open
    // functions, which change the sections; hence the cast.
    CKSX& self = const_cast<CKSX&>(*this);
    return {MakeSection(u"file_process", self.m_pFileProcess),
            MakeSection(u"record_selection", self.m_pRecordSelection),
            MakeSection(u"sort_keys", self.m_pSortKeys),
            MakeSection(u"text_process", self.m_pTextProcess),
            // The flow keeps which branches the user collapsed in the navigation tree.
            {QStringLiteral("procedure_flow"),
             [&self](const CXmlElement& node) { return self.m_pProcedureFlow->OpenKSX(node, true); },
             [&self](CXmlElement& element) { return self.m_pProcedureFlow->Save(element, true); }},
            MakeSection(u"style_definitions", self.m_pStyleDefinitions),
            MakeSection(u"if_definitions", self.m_pIfDefinitions),
            MakeSection(u"execution", self.m_pExecution),
            MakeSection(u"initial", self.m_pInitial)};
}

// Matches children by name, so their order in the file does not matter. Unknown elements are
// skipped, and a section absent from the file keeps the defaults from Init. The first section that
// fails ends the read, and Open then resets them all.
int CKSX::GetChildNode(const CXmlElement& root)
{
    ZWT_TRACE("CKSX::GetChildNode");
    const std::vector<Section> sections = Sections();
    for (const CXmlElement* child : root.Elements()) {
        auto it = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.name == child->Name(); });
        if (it != sections.end() && it->open(*child) != 0) {
            ZWT_LOG(1, QStringLiteral("CKSX::GetChildNode() %1 [ERROR]").arg(child->Name()));
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

std::unique_ptr<CXmlElement> CKSX::BuildXml() const
{
    auto root = std::make_unique<CXmlElement>(kRoot);
    CZWTApp* app = CZWTApp::Instance();
    // This is the program's version, separate from the format version in the tag in front of the
    // XML, which is what CheckVersion tests.
    root->SetAttribute(QStringLiteral("ver"), app ? app->GetVersion() : QString());
    for (const char16_t* c : kHeadComments)
        root->AppendComment(QString::fromUtf16(c));
    const std::vector<Section> sections = Sections();
    for (size_t i = 0; i < sections.size(); ++i) {
        // The comments are picked by position, so kSectionComments needs one entry per section, in
        // the same order as Sections().
        for (const char16_t* c : kSectionComments[i])
            root->AppendComment(QString::fromUtf16(c));
        if (sections[i].save(root->AppendElement(sections[i].name)) != 0)
            return nullptr;
    }
    return root;
}

int CKSX::Save(const QString& path, bool keepPath)
{
    ZWT_TRACE("CKSX::Save");
    const QString target = keepPath ? m_strPathName : path;
    DeleteUnusedDefinitions();
    std::unique_ptr<CXmlElement> root = BuildXml();
    int result = root ? 0 : 1;
    QString reason;
    if (result == 0) {
        QStringList dropped;
        // SaveKSX2File writes m_strXML, so the member has to be filled first. Characters that XML
        // does not allow are logged by element and do not make the save fail.
        m_strXML = CXmlWriter::Write(*root, CXmlWriter::Options(), &dropped);
        for (const QString& element : dropped)
            ZWT_LOG(1, QStringLiteral("CKSX::Save() XML で使用できない文字を削除しました。要素：%1").arg(element));
        result = SaveKSX2File(target, &reason);
    }
    if (result != 0) {
        ZWT_TRACE_ERROR();
        // One box for one failure: the file's name with the system's reason below it.
        CMessageAlert(nullptr, 272, 271, MessageType::kError,
                      reason.isEmpty() ? target : target + QStringLiteral("\r\n") + reason);
        return 1;
    }
    // Path and flags change only after the file was written, so after a failed save the document
    // keeps its old path and still counts as modified.
    m_strPathName = target;
    m_bModified = false;
    m_bOptionsModified = false;
    return 0;
}

int CKSX::SaveKSX2File(const QString& path, QString* reason) const
{
    ZWT_TRACE("CKSX::SaveKSX2File");
    CUtf16TextFile file;
    int result = path.isEmpty() ? 1 : file.Open(path);
    if (result == 0) {
        // The tag is always the current kVersionTag, not the one that was read: a sheet opened
        // with "1.5" is saved as "2.0".
        file.Write(u"<");
        file.Write(kVersionTag);
        file.Write(u">");
        file.Write(m_strXML);
        result = file.Commit();
    }
    if (result != 0) {
        ZWT_TRACE_ERROR();
        if (reason)
            *reason = path.isEmpty() ? QStringLiteral("ファイル名がありません。") : file.ErrorString();
    }
    return result;
}

// ---- conversion-table cache ----

void CKSX::AddConvTable(std::unique_ptr<CM030100_ConvTable> table) { m_aConvTable.push_back(std::move(table)); }

CM030100_ConvTable* CKSX::FindConvTable(const CM030100_ConvTableFile& reference) const
{
    for (const auto& table : m_aConvTable) {
        if (table->m_strPath != reference.m_strFName)
            continue;
        // The same file read as a plain RDB table and as a text table gives different rows.
        if (table->IsRdb() != (reference.m_nRdb == 1))
            continue;
        // Two RDB references to one file that replace from columns 2 and 3 need separate tables,
        // because the column is part of the key. Text tables are matched by path alone.
        if (reference.m_nRdb == 1
            && (table->m_strSheet != reference.m_strSheet || table->m_nFormat != reference.m_nFormat
                || table->m_nSearchField != reference.m_nSearchField
                || table->m_nReplaceField != reference.m_nReplaceField
                || table->m_nFirstRecord != reference.m_nFirstRecord))
            continue;
        return table.get();
    }
    return nullptr;
}

// Tests the sections for null because Clear leaves them so. The pointers returned belong to the
// sections and are valid only while those keep their entries.
std::vector<CM030100_ConvTableFile*> CKSX::GetConvTableReferences() const
{
    std::vector<CM030100_ConvTableFile*> references;
    if (m_pSortKeys)
        for (const auto& key : m_pSortKeys->m_aField)
            for (const auto& table : key->m_aConversionTable)
                references.push_back(table.get());
    if (m_pTextProcess)
        for (const auto& field : m_pTextProcess->m_aNewField)
            for (const auto& file : field->m_pConversionTable->m_aFile)
                references.push_back(file.get());
    return references;
}

int CKSX::CheckConvTables()
{
    ZWT_TRACE("CKSX::CheckConvTables");
    const std::vector<CM030100_ConvTableFile*> references = GetConvTableReferences();
    // A reference kept without its table (missing or unreadable when the style sheet was opened)
    // gets one more try; a run never goes on without it.
    for (CM030100_ConvTableFile* reference : references) {
        if (reference->GetTable())
            continue;
        if (!reference->IsTableFileExisting()) {
            reference->ReportMissingFile();
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (reference->SetTableInfo() != 0 || reference->LoadTable(false) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    for (const auto& table : m_aConvTable) {
        auto user = std::find_if(references.begin(), references.end(),
                                 [&](const CM030100_ConvTableFile* r) { return r->GetTable() == table.get(); });
        // A cached table that no reference uses any more is skipped, so its missing or changed
        // file cannot stop a run. A table shared by several references is checked once, through
        // the first of them.
        if (user == references.end())
            continue;
        CM030100_ConvTableFile& reference = **user;
        if (!reference.IsTableFileExisting()) {
            reference.ReportMissingFile();
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (!table->IsFileChanged())
            continue;
        if (reference.SetTableInfo() != 0 || table->Reload(reference) != 0) {
            table->ResetFileTime(); // the next check reads it again
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}
