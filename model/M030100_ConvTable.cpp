#include "model/M030100_ConvTable.h"

#include "core/Decryption.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/ReadExcelFile.h"
#include "core/ReadSVFile2.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M00_KSXElement.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/Graphemes.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {
// The frame of the generated program, which converts one value: func() runs on it once. A value
// is never cut apart, so what it holds reaches func() whole and what func() leaves is the result,
// carriage returns included. $index counts the values one interpreter has converted before, so it
// is a value's place in the column when a whole column is converted in order.
const char16_t* const kScriptHead[] = {
    u"$index = 0 unless defined $index;",
    u"func();",
    u"$index++;",
    u"sub func",
    u"{",
};

// Where a value holds none of these code points, every code point is a character of its own (a
// mark, a joiner, a prepended mark, a Hangul jamo, a regional indicator may join a neighbour; ﾞ and
// ﾟ start characters of their own, CR LF is matched one by one, and Hangul syllables never join each
// other), so a 標準形式 row matches as written, with no look at its edges.
constexpr QStringView kJoining =
    u"(?![\\x{FF9E}\\x{FF9F}])[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=PP}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]";
// A code point that joins what follows it into one character, or one of two that may join a
// neighbour in a row (two marks, selectors, joiners or modifiers; ﾞ and ﾟ among them, though a
// character always ends before them): where a value holds none, a character goes on past a code
// point only with one mark, selector or modifier after it, a match may start anywhere, and one that
// takes nothing cannot fall inside a character where a row may end. One class first, so that perl
// looks at the other code points of the value as quickly as for kJoining.
constexpr QStringView kLinking =
    u"[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=PP}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]"
    u"(?:[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=PP}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]"
    u"|(?<=[\\p{GCB=PP}\\p{GCB=ZWJ}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]))";
// A 標準形式 row matches whole characters, as the program's own lookups do (CGraphemes): a match
// starts where a character of the value starts, or inside one with a mark, a selector, a joiner or
// an emoji modifier that the row itself names; it ends where a character ends, before ﾞ and ﾟ
// (characters of their own), between CR and LF (matched one by one), or inside a character just
// after such a code point that it took. So か is not found in か with U+309A, while a row of U+309A
// finds it, a row of U+E0100 strips the selector from 葛 with it, and a row that takes nothing
// (\b, a lookahead) puts nothing inside a character. The checks are lookarounds without
// alternatives at the top, so perl still finds where a row may match as it does for the row as
// written, and the look at the start is over at once after a code point that joins nothing.
constexpr QStringView kMayStart =
    u"(?<![\\p{GCB=PP}\\p{GCB=ZWJ}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=LV}\\p{GCB=LVT}\\p{GCB=RI}]"
    u"(?![\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}])\\B{gcb})";
constexpr QStringView kMayEnd =
    u"(?!(?<=[^\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\r])(?![\\x{FF9E}\\x{FF9F}])\\B{gcb})";
// The same for a row that may take nothing: inside a character it must have taken what it ends
// after. (A pattern with code costs perl more at each search, so only such rows have it.)
constexpr QStringView kMayEndTakingNothing =
    u"(?!(?![\\x{FF9E}\\x{FF9F}])\\B{gcb}(?:(?<=[^\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\r])"
    u"|(?<=[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}])(?(?{ pos() == $-[0] })|(*FAIL))))";
// Where the value holds nothing of kLinking, a character goes on only before a mark, a selector or
// a modifier, after a code point that is none of these and no control.
constexpr QStringView kMayEndAmongMarks =
    u"(?![\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}](?<=[^\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=CN}\\p{GCB=CR}"
    u"\\p{GCB=LF}][^\\x{FF9E}\\x{FF9F}]))";

// Removes a work file when it goes out of scope, whatever the result.
class CWorkFileGuard {
public:
    explicit CWorkFileGuard(const QString& path) : m_path(path) {}
    ~CWorkFileGuard()
    {
        if (!m_path.isEmpty() && QFileInfo::exists(m_path))
            QFile::remove(m_path);
    }
    CWorkFileGuard(const CWorkFileGuard&) = delete;
    CWorkFileGuard& operator=(const CWorkFileGuard&) = delete;

private:
    QString m_path;
};

// Column 1 may start with "\#" so that a row can begin with "#". A column outside the record
// gives an empty string.
QString TextField(const CReadSVFile2& reader, int column)
{
    if (column < 1 || column > reader.GetFieldCount())
        return QString();
    QStringView value = reader.GetFieldView(column - 1);
    if (column == 1 && value.startsWith(u"\\#"))
        value = value.mid(1);
    return value.toString();
}

QString UserFolder()
{
    const CZWTINI& ini = CM00_KSXElement::Settings();
    return ini.MakeAbsolutePath(ini.GetUsrFolder());
}

QString FileNamePart(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether text after a row's pattern could be read as part of it: a case or quote modifier (\Q, \U,
// \L, \F) may still be open at its end (and "$\E" reads perl's $\), a comment under an x flag runs
// to it, or the pattern takes in a variable as the script runs, where a failure would be named with
// what is around it.
bool NeedsOwnPattern(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\') {
            if (i + 1 < pattern.size() && QStringView(u"QULF").contains(pattern[i + 1]))
                return true;
            ++i;
        } else if (c == u'#' || c == u'@') {
            return true;
        } else if (c == u'$' && i + 1 < pattern.size() && pattern[i + 1] != u'|' && pattern[i + 1] != u')') {
            return true; // perl reads "$" as an end only before "|", ")" and the pattern's end
        }
    }
    return false;
}

// Whether every match of a pattern takes a character at least: the pattern is a sequence of
// characters, classes and escapes that stand for one character, each once or with "+". False where
// that is not plain (groups, alternatives, optional parts, anchors, assertions, back references).
bool TakesACharacter(QStringView pattern)
{
    const qsizetype size = pattern.size();
    int atoms = 0;
    for (qsizetype i = 0; i < size;) {
        const QChar c = pattern[i];
        if (QStringView(u"()|*?{}^$").contains(c) || (c == u'+' && atoms == 0))
            return false;
        if (c == u'[') {
            // A class: "]" first (after "^") is one of its characters; "[:name:]" stands inside it.
            qsizetype j = i + 1;
            if (j < size && pattern[j] == u'^')
                ++j;
            if (j < size && pattern[j] == u']')
                ++j;
            while (j < size && pattern[j] != u']') {
                if (pattern[j] == u'\\') {
                    ++j;
                } else if (pattern[j] == u'[' && j + 1 < size && pattern[j + 1] == u':') {
                    const qsizetype name = pattern.indexOf(u":]", j + 2);
                    j = name < 0 ? size : name + 1;
                }
                ++j;
            }
            if (j >= size)
                return false;
            i = j + 1;
        } else if (c == u'\\') {
            if (i + 1 >= size)
                return false;
            const QChar e = pattern[i + 1];
            if (e.isDigit() || QStringView(u"bBAzZGKQEULFlugkc").contains(e))
                return false;
            i += 2;
            // \x{...}, \N{...}, \p{...}, \o{...}; \xHH; \pL.
            if (QStringView(u"xNpPo").contains(e) && i < size && pattern[i] == u'{') {
                const qsizetype close = pattern.indexOf(u'}', i);
                if (close < 0)
                    return false;
                i = close + 1;
            } else if (e == u'x') {
                const auto hex = [](QChar h) { return (h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F'); };
                for (int digits = 0; digits < 2 && i < size && hex(pattern[i]); ++digits)
                    ++i;
            } else if ((e == u'p' || e == u'P') && i < size) {
                ++i;
            }
        } else {
            i += c.isHighSurrogate() && i + 1 < size && pattern[i + 1].isLowSurrogate() ? 2 : 1;
        }
        ++atoms;
        if (i < size && pattern[i] == u'+')
            ++i;
    }
    return atoms > 0;
}

// A row's substitution, its pattern between the checks of where a match may start and end (none:
// the row as written). An empty pattern keeps perl's meaning, the last pattern that matched.
QString Substitution(const QString& pattern, const QString& replace, QStringView start, QStringView end)
{
    if (pattern.isEmpty() || (start.isEmpty() && end.isEmpty()))
        return QStringLiteral("($_ =~ s/%1/%2/g)").arg(pattern, replace);
    if (!NeedsOwnPattern(pattern))
        return QStringLiteral("($_ =~ s/%1(?:%2)%3/%4/g)").arg(start, pattern, end, replace);
    // The pattern compiled on its own, as the row as written is, then taken whole into the checks.
    return QStringLiteral("(($zwt_row = qr/%2/) && ($_ =~ s/%1(?:$zwt_row)%3/%4/g))").arg(start, pattern, end, replace);
}
} // namespace

CM030100_ConvTable::CM030100_ConvTable(const CM030100_ConvTableFile& reference, bool skipEncodingCheck)
    : m_bSkipEncodingCheck(skipEncodingCheck)
{
    TakeValues(reference);
}

CM030100_ConvTable::~CM030100_ConvTable() = default;

void CM030100_ConvTable::TakeValues(const CM030100_ConvTableFile& reference)
{
    m_strPath = reference.m_strFName;
    m_strSheet = reference.m_strSheet;
    m_nEncoding = reference.m_nEncoding;
    m_nRdb = reference.m_nRdb;
    m_nFormat = reference.m_nFormat;
    m_nSearchField = reference.m_nSearchField;
    m_nReplaceField = reference.m_nReplaceField;
    m_nFirstRecord = reference.m_nFirstRecord;
    m_strName = reference.m_strName;
    m_strContents = reference.m_strContents;
    m_strForm = reference.m_strForm;
    m_strFolder = reference.m_strFolder;
}

bool CM030100_ConvTable::IsFileChanged()
{
    const QFileInfo info(QString(m_strPath).replace(u'\\', u'/'));
    if (!info.isFile() || !info.isReadable())
        return false;
    QDateTime time = info.lastModified().toLocalTime();
    time = time.addMSecs(-time.time().msec());
    if (time == m_fileTime)
        return false;
    m_fileTime = time;
    return true;
}

int CM030100_ConvTable::LoadData()
{
    ZWT_TRACE("CM030100_ConvTable::LoadData");
    Rows rows;
    const int result = m_nFormat == CM030100_ConvTableFile::kFormatExcel ? ReadExcelTable(rows) : ReadTextTable(rows);
    if (result != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    for (auto& row : rows)
        row->m_pParent = this;
    m_aRecords = std::move(rows);
    m_strScript = BuildScriptText(m_strForm, m_aRecords);
    return 0;
}

int CM030100_ConvTable::CheckEncoding(const QString& workCopy) const
{
    // The plain bytes decide: an encrypted file says nothing about its text's encoding.
    if (m_bSkipEncodingCheck)
        return 0;
    return CheckFileEncoding(m_nEncoding, workCopy, m_strPath);
}

int CM030100_ConvTable::ReadTextTable(Rows& rows) const
{
    const bool pl = m_nRdb == 0 && m_strForm == CM030100_ConvTableFile::kFormPl;
    const QString delimiter = pl ? QString() : m_nFormat == CM030100_ConvTableFile::kFormatTsv ? QStringLiteral("\t")
                                                                                             : QStringLiteral(",");
    const QString source = QString(m_strPath).replace(u'\\', u'/');
    const QString workCopy = CDecryption::WorkCopyPath(UserFolder(), FileNamePart(source));
    CWorkFileGuard guard(workCopy);
    CDecryption decryption(source, workCopy, CM00_KSXElement::Settings().GetCryptFileCode());
    if (decryption.DecryptFile() != 0) {
        decryption.ShowFailure(m_strPath);
        return 1;
    }
    if (CheckEncoding(workCopy) != 0)
        return 1;

    CReadSVFile2 reader(workCopy, m_nEncoding, delimiter);
    reader.SetShownPath(m_strPath);
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    // Each row notes its line, counted as an editor counts the file's lines, so that a failing
    // script's message names the line the user sees.
    qsizetype countedTo = 0;
    qsizetype line = 1;
    const auto lineOfRecord = [&] {
        const qsizetype start = reader.GetRecordStart();
        const QStringView before = reader.GetFileTextView().mid(countedTo, start - countedTo);
        line += CTextEncoding::LineOf(before, before.size()) - 1;
        countedTo = start;
        return int(line);
    };
    int counted = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            return 1;
        const int count = reader.GetFieldCount();
        if (count == 0)
            continue;
        QString search;
        QString replace;
        if (m_nRdb == 1) {
            if (++counted < m_nFirstRecord)
                continue;
            search = TextField(reader, m_nSearchField);
            replace = TextField(reader, m_nReplaceField);
        } else {
            if (reader.GetFieldView(0).startsWith(u'#'))
                continue;
            if (pl) {
                search = TextField(reader, 1);
            } else {
                search = TextField(reader, m_nSearchField);
                replace = TextField(reader, m_nReplaceField);
            }
        }
        if (search.isEmpty())
            continue;
        rows.push_back(std::make_unique<CM030100_ConvTableRecord>(nullptr, search, replace));
        rows.back()->m_nLine = lineOfRecord();
    }
    return 0;
}

int CM030100_ConvTable::ReadExcelTable(Rows& rows) const
{
    const CZWTINI& ini = CM00_KSXElement::Settings();
    const QString book = QString(m_strPath).replace(u'\\', u'/');
    if (QString why; CheckFileReadable(book, &why) != 0) {
        CMessageAlert::ShowCannotRead(m_strPath, why);
        return 1;
    }
    const QString workPath = CReadExcelFile::MakeWorkFilePath(ini.MakeAbsolutePath(ini.GetExcelFNameTsv()));
    // The reader makes its work file new and removes it; nothing else touches the name.
    CReadExcelFile reader(book, m_strSheet, workPath);
    if (reader.ExportExcelSheet() != 0) {
        if (reader.IsSheetMissing())
            CMessageAlert(nullptr, 295, 294, MessageType::kError, m_strPath, m_strSheet);
        return 1;
    }
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    // Line breaks inside cells become the style sheet's line-break text.
    const QString lineBreak = ini.GetExcelReturn();
    int counted = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            return 1;
        const int count = reader.GetFieldCount();
        if (count == 0 || ++counted < m_nFirstRecord)
            continue;
        auto cell = [&](int column) {
            return column >= 1 && column <= count ? ReplaceLineBreaks(reader.GetField(column - 1), lineBreak) : QString();
        };
        rows.push_back(std::make_unique<CM030100_ConvTableRecord>(nullptr, cell(m_nSearchField), cell(m_nReplaceField)));
    }
    return 0;
}

QString CM030100_ConvTable::EscapeSlashes(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            out += c;
            out += text[++i];
        } else if (c == u'/') {
            out += QStringLiteral("\\/");
        } else {
            out += c;
        }
    }
    return out;
}

QString CM030100_ConvTable::BuildScriptText(const QString& form, const Rows& rows)
{
    const bool pl = form == CM030100_ConvTableFile::kFormPl;
    if (!pl && form != CM030100_ConvTableFile::kFormStandard)
        return QString();
    QString script;
    for (const char16_t* line : kScriptHead) {
        script += QString::fromUtf16(line);
        script += u'\n';
    }
    // A script sees values composed (CComposedText), so what it looks for is composed too.
    QStringList body, amongMarks, whole;
    QString buffer;
    for (const auto& row : rows) {
        const QString search = CGraphemes::Composed(row->m_strSearch, buffer).toString();
        if (pl) {
            body.append(search);
            continue;
        }
        const QString pattern = EscapeSlashes(search), replace = EscapeSlashes(row->m_strReplace);
        body.append(Substitution(pattern, replace, {}, {}));
        amongMarks.append(Substitution(pattern, replace, {}, kMayEndAmongMarks));
        whole.append(Substitution(pattern, replace, kMayStart, TakesACharacter(pattern) ? kMayEnd : kMayEndTakingNothing));
    }
    if (pl) {
        // The closing brace on a line of its own: a comment at the end of the last line must not hide it.
        script += body.join(u'\n');
        script += u'\n';
    } else if (!body.isEmpty()) {
        // The rows as written first, so that a pattern perl refuses is named in perl's message as
        // the user wrote it. Each look at the value is a block of its own, so that it is never the
        // last pattern that matched for an empty pattern of a row.
        const QString separator = QStringLiteral(" | ");
        script += QStringLiteral("if (!do { /%1/ }) { %2 } elsif (!do { /%3/ }) { %4 } else { %5 }")
                      .arg(kJoining, body.join(separator), kLinking, amongMarks.join(separator), whole.join(separator));
    }
    script += QStringLiteral("}\n");
    return script;
}

int CM030100_ConvTable::FileLineOf(int scriptLine) const
{
    const bool pl = m_strForm == CM030100_ConvTableFile::kFormPl;
    if (!pl && m_strForm != CM030100_ConvTableFile::kFormStandard)
        return 0;
    const int bodyLine = scriptLine - int(std::size(kScriptHead));
    if (bodyLine < 1 || m_aRecords.empty())
        return 0;
    // A standard table's rows share the body's line: only a lone row is known by it.
    if (!pl && m_aRecords.size() > 1)
        return 0;
    int first = 1; // the body line a row begins on
    for (const auto& row : m_aRecords) {
        const int lines = int(row->m_strSearch.count(u'\n') + (pl ? 0 : row->m_strReplace.count(u'\n'))) + 1;
        // The lines after the body (its closing brace) are taken as the last row's.
        const bool last = &row == &m_aRecords.back();
        if (bodyLine < first + lines || last) {
            const int within = std::min(bodyLine - first, lines - 1);
            return row->m_nLine > 0 ? row->m_nLine + within : first + within;
        }
        first += lines;
    }
    return 0;
}

int CM030100_ConvTable::Reload(CM030100_ConvTableFile& reference)
{
    ZWT_TRACE("CM030100_ConvTable::Reload");
    // Read into a fresh table first, so a failure leaves these rows as they were.
    CM030100_ConvTable fresh(reference, true);
    if (fresh.LoadData() != 0) {
        ResetFileTime();
        ZWT_TRACE_ERROR();
        return 1;
    }
    TakeValues(reference);
    m_aRecords = std::move(fresh.m_aRecords);
    for (auto& row : m_aRecords)
        row->m_pParent = this;
    m_strScript = fresh.m_strScript;
    if (CKSX* document = reference.GetDocument())
        for (CM030100_ConvTableFile* other : document->GetConvTableReferences())
            if (other != &reference && other->m_pTable == this)
                other->SetFromTable();
    return 0;
}
