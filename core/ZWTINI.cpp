/*
 * Keeps the program's settings in memory and exchanges them with zwt.ini in the program folder. A
 * table gives each key its section, name, kind and default, and the kind decides whether the value
 * lives as text or as a number and how it is spelled in the file. Reading starts from the
 * defaults, lays the file's values over them, builds the numbered lists of LAYOUT_SOFT and then
 * makes the paths absolute. Writing loads the file afresh, changes just the requested keys and
 * saves the result. The last file content read or saved is kept, so that a deleted file can be
 * rebuilt.
 */
#include "core/ZWTINI.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <limits>

namespace {
// Indexed by Key, so the rows must stand in the order of that enumeration. The assertion below
// catches a differing count, not two swapped rows.
const CZWTINI::KeyInfo kKeys[] = {
#define ZWT_INI_KEY(name, section, key, kind, dflt) {section, key, CZWTINI::Kind::kind, dflt},
#include "core/ZWTINIKeys.def"
#undef ZWT_INI_KEY
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == CZWTINI::KeyCount);

// The position here is the first index of m_soft, and IsSoftPath picks columns by the same
// positions, so a new name must go where its constant says.
const char* const kSoftKeys[] = {"NAME", "FNAME", "EXE_FOLDER", "IMPORT_EXE", "IMPORT_OPTION", "IV_IMPORT_EXE",
                                 "IV_IMPORT_OPTION", "EXPORT_EXE", "EXPORT_OPTION", "TEMPLATE_EXE",
                                 "TEMPLATE_OPTION"};
static_assert(sizeof(kSoftKeys) / sizeof(kSoftKeys[0]) == CZWTINI::SoftKeyCount);

const QString kSoft = QStringLiteral("LAYOUT_SOFT");

// Just these two columns are converted between relative and absolute; the other columns keep the
// text of the file.
bool IsSoftPath(int k) { return k == CZWTINI::kSoftFName || k == CZWTINI::kSoftExeFolder; }

QString Numbered(const char* base, int n) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(n); }
// The option's number comes first and the software's last: option 3 of software 2 is
// OPTION_EXE_3_2. TrailingNumber takes the numbers off in the opposite order.
QString Numbered(const char* base, int k, int j)
{
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(base)).arg(k).arg(j);
}

// The comparison is exact, including case, and an unknown word falls through to the last code: for
// CODE_AVE, "med" gives 0, "ave" 1 and anything else 2.
int CodeOf(CZWTINI::Kind kind, const QString& word)
{
    switch (kind) {
    case CZWTINI::Kind::CODE_IN_FIELD:
        return word == u"ignored" ? 0 : 1;
    case CZWTINI::Kind::CODE_AVE:
        return word == u"med" ? 0 : word == u"ave" ? 1 : 2;
    case CZWTINI::Kind::CODE_PALETTE:
        return word == u"on_edit" ? 0 : word == u"on_style" ? 1 : 2;
    default:
        return 0;
    }
}

QString WordOf(CZWTINI::Kind kind, int code)
{
    switch (kind) {
    case CZWTINI::Kind::CODE_IN_FIELD:
        return code == 0 ? QStringLiteral("ignored") : QStringLiteral("included");
    case CZWTINI::Kind::CODE_AVE:
        return code == 0 ? QStringLiteral("med") : code == 1 ? QStringLiteral("ave") : QStringLiteral("mode");
    case CZWTINI::Kind::CODE_PALETTE:
        return code == 0 ? QStringLiteral("on_edit") : code == 1 ? QStringLiteral("on_style")
                                                                 : QStringLiteral("always");
    default:
        return {};
    }
}

// Decides which of the two arrays carries a key: flags and code words are stored in m_number, as
// plain numbers are.
bool IsNumeric(CZWTINI::Kind kind) { return kind != CZWTINI::Kind::TEXT && kind != CZWTINI::Kind::PATH; }

bool SameValue(CZWTINI::Kind kind, QString a, QString b)
{
    if (kind == CZWTINI::Kind::PATH) {
        a.replace(u'\\', u'/');
        b.replace(u'\\', u'/');
    }
    return a == b;
}
} // namespace

// The file is not read here. Until ReadINI runs, the getters see the table's defaults, with paths
// not yet made absolute.
CZWTINI::CZWTINI(const QString& programFolder)
{
    SetDefault();
    InitPath(programFolder.isEmpty() ? DefaultProgramFolder() : programFolder);
}

QString CZWTINI::DefaultProgramFolder()
{
    // ZWT_HOME takes precedence over the executable's folder. That folder is asked for only when
    // an application object exists, since Qt cannot tell it otherwise; the current folder is the
    // last resort.
    QString folder = qEnvironmentVariable("ZWT_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    folder = QDir::fromNativeSeparators(QFileInfo(folder).absoluteFilePath());
    return folder;
}

const CZWTINI::KeyInfo& CZWTINI::Info(Key key) { return kKeys[key]; }

void CZWTINI::SetDefault()
{
    for (int k = 0; k < KeyCount; ++k) {
        // Numeric defaults go through toInt and not through ReadValue, so a flag's default must be
        // written as a digit; "yes" would become 0 here.
        const QString d = QString::fromUtf16(kKeys[k].defaultValue);
        if (IsNumeric(kKeys[k].kind)) {
            m_text[k].clear();
            m_number[k] = d.toInt();
        } else {
            m_text[k] = d;
            m_number[k] = 0;
        }
    }
    // The readers of the numbered lists append, so a second ReadINI would double the entries if
    // these were not emptied first.
    m_optionExe.clear();
    m_optionName.clear();
    for (QStringList& l : m_soft)
        l.clear();
    m_softOptionCount.clear();
    m_softOptionExe.clear();
    m_softOptionName.clear();
    m_readNotes.clear();
}

void CZWTINI::InitPath(const QString& programFolder)
{
    m_programFolder = QDir::fromNativeSeparators(programFolder);
    // The closing slash is relied on twice: MakeAbsolutePath simply joins the texts, and the
    // prefix test of MakeRelativePath would otherwise take "/zwt2/a" for a path inside "/zwt".
    if (!m_programFolder.endsWith(u'/'))
        m_programFolder += u'/';
    m_iniPath = m_programFolder + QStringLiteral("zwt.ini");
}

QString CZWTINI::GetText(Key key) const
{
    // fromNativeSeparators changes backslashes on Windows only, so they are replaced explicitly
    // for a file written there and read elsewhere. The stored text is left as it is.
    if (kKeys[key].kind == Kind::PATH)
        return QDir::fromNativeSeparators(QString(m_text[key]).replace(u'\\', u'/'));
    return m_text[key];
}

void CZWTINI::SetNumber(Key key, int value)
{
    // A NUM16 value keeps its low 16 bits as a signed number: 40000 is stored as -25536.
    m_number[key] = kKeys[key].kind == Kind::NUM16 ? static_cast<qint16>(value) : value;
}

// Reads blanks, one optional sign and then digits up to the first other character: " 12ab" gives
// 12, and a text without digits gives 0.
long long CZWTINI::ParseNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i++].unicode() - u'0');
        // Tested after each digit, so value cannot overflow however long the text is. The result
        // stays within plus or minus 2147483647, which lets ReadValue cast it to int without loss.
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
            break;
        }
    }
    return negative ? -value : value;
}

QString CZWTINI::MakeAbsolutePath(const QString& value) const
{
    // An unset path must stay empty; joined with the folder it would look like a path that was
    // set.
    if (value.isEmpty())
        return value;
    if (value.startsWith(u'/') || (value.size() >= 4 && value[1] == u':'))
        return value;
    return m_programFolder + value;
}

QString CZWTINI::MakeRelativePath(const QString& value) const
{
    // A plain text comparison: with the folder "/opt/zwt/", "/opt/zwt/tab/a.txt" becomes
    // "tab/a.txt", while a path outside the folder stays absolute.
    if (value.startsWith(m_programFolder))
        return value.mid(m_programFolder.size());
    return value;
}

void CZWTINI::MakeAbsolutePaths()
{
    for (int k = 0; k < KeyCount; ++k)
        if (kKeys[k].kind == Kind::PATH)
            m_text[k] = MakeAbsolutePath(m_text[k]);
    for (QString& s : m_optionExe)
        s = MakeAbsolutePath(s);
    for (int k = 0; k < SoftKeyCount; ++k)
        if (IsSoftPath(k))
            for (QString& s : m_soft[k])
                s = MakeAbsolutePath(s);
    for (QString& s : m_softOptionExe)
        s = MakeAbsolutePath(s);
}

// Changes the members themselves, unlike WrittenValue, which shortens a copy of one path while the
// settings stay absolute.
void CZWTINI::MakeRelativePaths()
{
    for (int k = 0; k < KeyCount; ++k)
        if (kKeys[k].kind == Kind::PATH)
            m_text[k] = MakeRelativePath(m_text[k]);
    for (QString& s : m_optionExe)
        s = MakeRelativePath(s);
    for (int k = 0; k < SoftKeyCount; ++k)
        if (IsSoftPath(k))
            for (QString& s : m_soft[k])
                s = MakeRelativePath(s);
    for (QString& s : m_softOptionExe)
        s = MakeRelativePath(s);
}

void CZWTINI::ReadValue(Key key, const QString& v)
{
    const KeyInfo& info = kKeys[key];
    if (v.isEmpty())
        return; // an empty value cannot replace a default
    switch (info.kind) {
    case Kind::TEXT:
    case Kind::PATH:
        m_text[key] = v;
        break;
    case Kind::NUM:
    case Kind::NUM16:
        SetNumber(key, static_cast<int>(ParseNumber(v)));
        break;
    case Kind::FLAG:
        // Only the exact lower-case "yes" sets a flag; "Yes" or "1" clears it, even where the
        // default is set.
        m_number[key] = v == u"yes" ? 1 : 0;
        break;
    default:
        m_number[key] = CodeOf(info.kind, v);
        break;
    }
}

// The keys of "LAYOUT_SOFT", read in one pass, and for each numbered list the highest number
// present. A number above the section's count of keys is not counted: a list of that many entries
// would be mostly gaps, and memory must not follow a number typed into the file.
struct CZWTINI::NumberedKeys {
    explicit NumberedKeys(const CIniFile& ini);
    // A key that is absent yields an empty text, which is how a gap in a numbered list reads.
    QString Value(const QString& key) const { return m_entries.value(key.toCaseFolded()).value; }
    int Line(const QString& key) const { return m_entries.value(key.toCaseFolded()).line; }

    int optionMax = 0;             // OPTION_EXE_n, OPTION_NAME_n
    int softMax = 0;               // NAME_j .. TEMPLATE_OPTION_j, OPTION_COUNT_j, OPTION_EXE_k_j, OPTION_NAME_k_j
    QHash<int, int> softOptionMax; // j: the highest k of OPTION_EXE_k_j and OPTION_NAME_k_j

private:
    QHash<QString, CIniFile::Entry> m_entries; // by the case-folded key
};

namespace {
// The number after the last "_" of `key`, written as the keys are made (decimal, no sign, no
// leading zero), with the text before it in *base; 0 when there is none or it exceeds `limit`.
int TrailingNumber(QStringView key, int limit, QStringView* base)
{
    const qsizetype mark = key.lastIndexOf(u'_');
    if (mark <= 0)
        return 0;
    const QStringView digits = key.mid(mark + 1);
    // Numbered never makes a key such as NAME_01, so counting one would lengthen the list by an
    // entry that no lookup finds.
    if (digits.isEmpty() || digits.front() == u'0')
        return 0;
    long long n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
        if (n > limit)
            return 0;
    }
    *base = key.left(mark);
    return static_cast<int>(n);
}

// Compares with lower-case words, so the key must be case-folded before it gets here.
bool IsOptionBase(QStringView base) { return base == u"option_exe" || base == u"option_name"; }

bool IsSoftBase(QStringView base)
{
    if (base == u"option_count")
        return true;
    for (const char* key : kSoftKeys)
        if (base.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

CZWTINI::NumberedKeys::NumberedKeys(const CIniFile& ini)
{
    const QList<CIniFile::Entry> entries = ini.SectionEntries(kSoft);
    // A list without gaps needs at least one key per number, so the number of entries is a bound
    // that never cuts such a list short.
    const int limit = static_cast<int>(entries.size());
    for (const CIniFile::Entry& entry : entries) {
        const QString key = entry.key.toCaseFolded();
        // Insert replaces an entry with the same folded key, so the later of two duplicates
        // counts.
        m_entries.insert(key, entry);
        QStringView base;
        const int j = TrailingNumber(key, limit, &base);
        if (j == 0)
            continue;
        if (IsOptionBase(base)) {
            optionMax = qMax(optionMax, j);
        } else if (IsSoftBase(base)) {
            softMax = qMax(softMax, j);
        } else {
            QStringView option;
            // Reached by keys with two numbers. For option_exe_3_2 the first cut gave j = 2 and
            // the base option_exe_3; this one gives k = 3 and option_exe. Software 2 then counts
            // as present and has at least 3 options.
            const int k = TrailingNumber(base, limit, &option);
            if (k != 0 && IsOptionBase(option)) {
                softMax = qMax(softMax, j);
                softOptionMax[j] = qMax(softOptionMax.value(j), k);
            }
        }
    }
}

// Limits a count from the file to the numbers really present. With OPTION_EXE_3 as the highest
// key, a count of 500 becomes 3 and leaves a note, a negative one becomes 0 with a note, and 2
// stays 2 silently, leaving the third option unread.
int CZWTINI::BoundedCount(const NumberedKeys& keys, const QString& countKey, long long count, int present)
{
    if (count < 0) {
        m_readNotes.append(QStringLiteral("CZWTINI::ReadINI() [WARNING] [LAYOUT_SOFT] %1=%2（%3行目）は負の数です。"
                                          "0件として読みます：%4")
                               .arg(countKey)
                               .arg(count)
                               .arg(keys.Line(countKey))
                               .arg(m_iniPath));
        return 0;
    }
    if (count <= present)
        return static_cast<int>(count);
    m_readNotes.append(QStringLiteral("CZWTINI::ReadINI() [WARNING] [LAYOUT_SOFT] %1=%2（%3行目）の番号付きのキーは%4件分です。"
                                      "%4件として読みます：%5")
                           .arg(countKey)
                           .arg(count)
                           .arg(keys.Line(countKey))
                           .arg(present)
                           .arg(m_iniPath));
    return present;
}

void CZWTINI::ReadLayoutOptions(const NumberedKeys& keys)
{
    const int count = BoundedCount(keys, QStringLiteral("OPTION_COUNT"), m_number[kLayoutSoftOptionCount], keys.optionMax);
    // The corrected count is stored back so that it equals the length of the lists filled below.
    m_number[kLayoutSoftOptionCount] = count;
    for (int n = 1; n <= count; ++n) {
        // Both lists grow in each round, even by empty texts, so the same index names one option
        // in both.
        m_optionExe.append(keys.Value(Numbered("OPTION_EXE", n)));
        m_optionName.append(keys.Value(Numbered("OPTION_NAME", n)));
    }
}

void CZWTINI::ReadFurtherSoft(const NumberedKeys& keys)
{
    const int count = BoundedCount(keys, QStringLiteral("COUNT"), m_number[kLayoutSoftCount], keys.softMax);
    m_number[kLayoutSoftCount] = count;
    for (int j = 1; j <= count; ++j) {
        for (int k = 0; k < SoftKeyCount; ++k)
            m_soft[k].append(keys.Value(Numbered(kSoftKeys[k], j)));
        const QString countKey = Numbered("OPTION_COUNT", j);
        // Without its OPTION_COUNT key a software gets no options, even if numbered option keys
        // exist for it.
        const int options = BoundedCount(keys, countKey, ParseNumber(keys.Value(countKey)), keys.softOptionMax.value(j));
        m_softOptionCount.append(options);
        for (int k = 1; k <= options; ++k) {
            // The options of all software lie in one flat list, in order of j. With option counts
            // 2 and 3, the first option of software 2 is at index 2, the sum of the counts before
            // it.
            m_softOptionExe.append(keys.Value(Numbered("OPTION_EXE", k, j)));
            m_softOptionName.append(keys.Value(Numbered("OPTION_NAME", k, j)));
        }
    }
}

int CZWTINI::ReadINI()
{
    CIniFile ini;
    CIniFile::LoadFault fault;
    const int loaded = ini.Load(m_iniPath, &fault);
    if (loaded != 0) {
        ZWT_LOG(1, QStringLiteral("CZWTINI::ReadINI() [ERROR] ") + m_iniPath);
        ReportLoadFault(fault);
    }
    // Runs after a failed load too, so no value of an earlier read survives.
    SetDefault();
    m_knownFile = ini;
    const NumberedKeys numbered(ini);
    for (int k = 0; k < KeyCount; ++k) {
        const KeyInfo& info = kKeys[k];
        // The section that may hold thousands of numbered keys is read from its one-pass index.
        const QString section = QLatin1String(info.section);
        ReadValue(static_cast<Key>(k), section == kSoft ? numbered.Value(QLatin1String(info.key))
                                                        : ini.GetString(section, QLatin1String(info.key)));
        // Each list is read right after its own count has reached m_number, because the reader
        // takes the count from there and corrects it.
        if (k == kLayoutSoftOptionCount)
            ReadLayoutOptions(numbered);
        else if (k == kLayoutSoftCount)
            ReadFurtherSoft(numbered);
    }
    // Comes last so that defaults and list entries are converted along with the values read.
    MakeAbsolutePaths();
    return loaded != 0 ? 1 : 0;
}

// Call it only after a failed Load: the NUL character is reported by elimination, when neither a
// read error nor a decoding fault is set.
void CZWTINI::ReportLoadFault(const CIniFile::LoadFault& fault) const
{
    if (!fault.readError.isEmpty())
        CMessageAlert::ShowFileError(m_iniPath, fault.readError);
    else if (!fault.decode.ok())
        CMessageAlert::ShowBadText(m_iniPath, fault.decodedAs, fault.decode);
    else
        CMessageAlert::ShowNulCharacter(m_iniPath, fault.nulLine);
}

// The counterpart of ReadValue: what it returns reads back to the same setting for flags, codes
// and numbers.
QString CZWTINI::WrittenValue(Key key) const
{
    const KeyInfo& info = kKeys[key];
    switch (info.kind) {
    case Kind::TEXT:
        return m_text[key];
    case Kind::PATH:
        return MakeRelativePath(m_text[key]);
    case Kind::NUM:
    case Kind::NUM16:
        return QString::number(m_number[key]);
    case Kind::FLAG:
        return m_number[key] == 1 ? QStringLiteral("yes") : QStringLiteral("no");
    default:
        return WordOf(info.kind, m_number[key]);
    }
}

int CZWTINI::WriteINI(const QList<Key>& keys)
{
    ZWT_TRACE("CZWTINI::WriteINI");
    // Read again now: edits made to the file since start-up stay.
    CIniFile ini;
    CIniFile::LoadFault fault;
    // Returning here keeps a file that could not be read from being overwritten with partial
    // content.
    if (ini.Load(m_iniPath, &fault) != 0) {
        const QString why = !fault.readError.isEmpty() ? fault.readError
                            : !fault.decode.ok()       ? CTextEncoding::ErrorText(fault.decode)
                                                       : QStringLiteral("NUL (%1行目)").arg(fault.nulLine);
        ZWT_LOG(1, QStringLiteral("CZWTINI::WriteINI() [ERROR] %1: %2").arg(m_iniPath, why));
        ReportLoadFault(fault);
        return 1;
    }
    // Deleted meanwhile: the keys alone would drop every other setting at the next start.
    const bool gone = fault.missing;
    if (gone)
        ini = m_knownFile;
    for (Key key : keys) {
        const QString section = QLatin1String(kKeys[key].section);
        const QString name = QLatin1String(kKeys[key].key);
        const QString value = WrittenValue(key);
        // A value the file holds already (a path with either separator) keeps its line as it is.
        if (!ini.HasKey(section, name) || !SameValue(kKeys[key].kind, ini.GetString(section, name), value))
            ini.SetString(section, name, value);
    }
    QString why;
    if (ini.Save(m_iniPath, &why) != 0) {
        ZWT_LOG(1, QStringLiteral("CZWTINI::WriteINI() [ERROR] %1: %2").arg(m_iniPath, why));
        CMessageAlert::ShowFileError(m_iniPath, why);
        return 1;
    }
    // Renewed only after a successful save, so a later rebuild starts from content that really was
    // in the file.
    m_knownFile = ini;
    if (gone) {
        ZWT_LOG(1, QStringLiteral("CZWTINI::WriteINI() [WARNING] 見つからなかったため、すべての設定で作成しました：") + m_iniPath);
        CMessageAlert alert(nullptr, 1071, 1070, MessageType::kInformation, m_iniPath);
    }
    return 0;
}
