#include "core/ZWTINI.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {
const CZWTINI::KeyInfo kKeys[] = {
#define ZWT_INI_KEY(name, section, key, kind, dflt) {section, key, CZWTINI::Kind::kind, dflt},
#include "core/ZWTINIKeys.def"
#undef ZWT_INI_KEY
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == CZWTINI::KeyCount);

const char* const kSoftKeys[] = {"NAME", "FNAME", "EXE_FOLDER", "IMPORT_EXE", "IMPORT_OPTION", "IV_IMPORT_EXE",
                                 "IV_IMPORT_OPTION", "EXPORT_EXE", "EXPORT_OPTION", "TEMPLATE_EXE",
                                 "TEMPLATE_OPTION"};
static_assert(sizeof(kSoftKeys) / sizeof(kSoftKeys[0]) == CZWTINI::SoftKeyCount);

const QString kSoft = QStringLiteral("LAYOUT_SOFT");

bool IsSoftPath(int k) { return k == CZWTINI::kSoftFName || k == CZWTINI::kSoftExeFolder; }

QString Numbered(const char* base, int n) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(n); }
QString Numbered(const char* base, int k, int j)
{
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(base)).arg(k).arg(j);
}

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

bool IsNumeric(CZWTINI::Kind kind) { return kind != CZWTINI::Kind::TEXT && kind != CZWTINI::Kind::PATH; }
} // namespace

CZWTINI::CZWTINI(const QString& programFolder)
{
    SetDefault();
    InitPath(programFolder.isEmpty() ? DefaultProgramFolder() : programFolder);
}

QString CZWTINI::DefaultProgramFolder()
{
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
        const QString d = QString::fromUtf16(kKeys[k].defaultValue);
        if (IsNumeric(kKeys[k].kind)) {
            m_text[k].clear();
            m_number[k] = d.toInt();
        } else {
            m_text[k] = d;
            m_number[k] = 0;
        }
    }
    m_optionExe.clear();
    m_optionName.clear();
    for (QStringList& l : m_soft)
        l.clear();
    m_softOptionCount.clear();
    m_softOptionExe.clear();
    m_softOptionName.clear();
}

void CZWTINI::InitPath(const QString& programFolder)
{
    m_programFolder = QDir::fromNativeSeparators(programFolder);
    if (!m_programFolder.endsWith(u'/'))
        m_programFolder += u'/';
    m_iniPath = m_programFolder + QStringLiteral("zwt.ini");
}

QString CZWTINI::GetText(Key key) const
{
    if (kKeys[key].kind == Kind::PATH)
        return QDir::fromNativeSeparators(QString(m_text[key]).replace(u'\\', u'/'));
    return m_text[key];
}

void CZWTINI::SetNumber(Key key, int value)
{
    m_number[key] = kKeys[key].kind == Kind::NUM16 ? static_cast<qint16>(value) : value;
}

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
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
            break;
        }
    }
    return negative ? -value : value;
}

QString CZWTINI::MakeAbsolutePath(const QString& value) const
{
    if (value.isEmpty())
        return value;
    if (value.startsWith(u'/') || (value.size() >= 4 && value[1] == u':'))
        return value;
    return m_programFolder + value;
}

QString CZWTINI::MakeRelativePath(const QString& value) const
{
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

void CZWTINI::ReadValue(const CIniFile& ini, Key key)
{
    const KeyInfo& info = kKeys[key];
    const QString v = ini.GetString(QLatin1String(info.section), QLatin1String(info.key));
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
        m_number[key] = v == u"yes" ? 1 : 0;
        break;
    default:
        m_number[key] = CodeOf(info.kind, v);
        break;
    }
}

void CZWTINI::ReadLayoutOptions(const CIniFile& ini)
{
    const int count = qMax(0, m_number[kLayoutSoftOptionCount]);
    m_number[kLayoutSoftOptionCount] = count;
    for (int n = 1; n <= count; ++n) {
        m_optionExe.append(ini.GetString(kSoft, Numbered("OPTION_EXE", n)));
        m_optionName.append(ini.GetString(kSoft, Numbered("OPTION_NAME", n)));
    }
}

void CZWTINI::ReadFurtherSoft(const CIniFile& ini)
{
    const int count = qMax(0, m_number[kLayoutSoftCount]);
    m_number[kLayoutSoftCount] = count;
    for (int j = 1; j <= count; ++j) {
        for (int k = 0; k < SoftKeyCount; ++k)
            m_soft[k].append(ini.GetString(kSoft, Numbered(kSoftKeys[k], j)));
        const int options = qMax(0, static_cast<int>(ParseNumber(ini.GetString(kSoft, Numbered("OPTION_COUNT", j)))));
        m_softOptionCount.append(options);
        for (int k = 1; k <= options; ++k) {
            m_softOptionExe.append(ini.GetString(kSoft, Numbered("OPTION_EXE", k, j)));
            m_softOptionName.append(ini.GetString(kSoft, Numbered("OPTION_NAME", k, j)));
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
    SetDefault();
    for (int k = 0; k < KeyCount; ++k) {
        ReadValue(ini, static_cast<Key>(k));
        if (k == kLayoutSoftOptionCount)
            ReadLayoutOptions(ini);
        else if (k == kLayoutSoftCount)
            ReadFurtherSoft(ini);
    }
    MakeAbsolutePaths();
    return loaded != 0 ? 1 : 0;
}

void CZWTINI::ReportLoadFault(const CIniFile::LoadFault& fault) const
{
    if (!fault.readError.isEmpty())
        CMessageAlert::ShowFileError(m_iniPath, fault.readError);
    else if (!fault.decode.ok())
        CMessageAlert::ShowBadText(m_iniPath, fault.decodedAs, fault.decode);
    else
        CMessageAlert::ShowNulCharacter(m_iniPath, fault.nulLine);
}

QString CZWTINI::WrittenValue(Key key) const
{
    const KeyInfo& info = kKeys[key];
    switch (info.kind) {
    case Kind::TEXT:
    case Kind::PATH:
        return m_text[key];
    case Kind::NUM:
    case Kind::NUM16:
        return QString::number(m_number[key]);
    case Kind::FLAG:
        return m_number[key] == 1 ? QStringLiteral("yes") : QStringLiteral("no");
    default:
        return WordOf(info.kind, m_number[key]);
    }
}

void CZWTINI::WriteLayoutOptions(CIniFile& ini) const
{
    for (int n = 1; n <= m_number[kLayoutSoftOptionCount]; ++n) {
        ini.SetString(kSoft, Numbered("OPTION_EXE", n), m_optionExe.value(n - 1));
        ini.SetString(kSoft, Numbered("OPTION_NAME", n), m_optionName.value(n - 1));
    }
}

void CZWTINI::WriteFurtherSoft(CIniFile& ini) const
{
    int first = 0;
    for (int j = 1; j <= m_number[kLayoutSoftCount]; ++j) {
        for (int k = 0; k < SoftKeyCount; ++k)
            ini.SetString(kSoft, Numbered(kSoftKeys[k], j), m_soft[k].value(j - 1));
        const int options = m_softOptionCount.value(j - 1);
        ini.SetString(kSoft, Numbered("OPTION_COUNT", j), QString::number(options));
        for (int k = 1; k <= options; ++k) {
            ini.SetString(kSoft, Numbered("OPTION_EXE", k, j), m_softOptionExe.value(first + k - 1));
            ini.SetString(kSoft, Numbered("OPTION_NAME", k, j), m_softOptionName.value(first + k - 1));
        }
        first += options;
    }
}

int CZWTINI::WriteINI()
{
    ZWT_TRACE("CZWTINI::WriteINI");
    CIniFile ini;
    if (ini.Load(m_iniPath) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    MakeRelativePaths();
    for (int k = 0; k < KeyCount; ++k) {
        ini.SetString(QLatin1String(kKeys[k].section), QLatin1String(kKeys[k].key), WrittenValue(static_cast<Key>(k)));
        if (k == kLayoutSoftOptionCount)
            WriteLayoutOptions(ini);
        else if (k == kLayoutSoftCount)
            WriteFurtherSoft(ini);
    }
    MakeAbsolutePaths();
    if (ini.Save(m_iniPath) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}
