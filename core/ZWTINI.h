#pragma once
// Every setting of "zwt.ini" with its built-in default. Paths are absolute in memory and
// relative to the program folder in the file. Path getters give "/" separators, ready for use.
#include "platform/IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <type_traits>

class CZWTINI {
public:
    enum class Kind { TEXT, PATH, NUM, NUM16, FLAG, CODE_IN_FIELD, CODE_AVE, CODE_PALETTE };
    enum Key {
#define ZWT_INI_KEY(name, section, key, kind, dflt) k##name,
#include "core/ZWTINIKeys.def"
#undef ZWT_INI_KEY
        KeyCount
    };
    struct KeyInfo {
        const char* section;
        const char* key;
        Kind kind;
        const char16_t* defaultValue;
    };
    // The per-application keys of the further layout applications, in reading order.
    enum SoftKey { kSoftName, kSoftFName, kSoftExeFolder, kSoftImportExe, kSoftImportOption,
                   kSoftIvImportExe, kSoftIvImportOption, kSoftExportExe, kSoftExportOption,
                   kSoftTemplateExe, kSoftTemplateOption, SoftKeyCount };

    // The program folder defaults to the executable's folder, or ZWT_HOME when that is set.
    explicit CZWTINI(const QString& programFolder = QString());
    virtual ~CZWTINI() = default;

    static QString DefaultProgramFolder();
    static const KeyInfo& Info(Key key);

    void SetDefault();
    void InitPath(const QString& programFolder);
    // 0, or 1 after a message naming the file when it exists but cannot be read, is no regular file
    // or is no valid text (the built-in defaults are then in place). A missing file reads as the defaults.
    // The numbered keys of "LAYOUT_SOFT" are read in one pass over the section, and every count
    // ("OPTION_COUNT", "COUNT", "OPTION_COUNT_j") is bounded by the numbered keys present: a count
    // beyond the highest number present reads that many entries (missing keys below it are empty
    // entries) and leaves a note naming the key and its line; a negative count reads no entry and
    // leaves a note too. A number above the section's count of keys is not counted, so no list holds
    // more entries than the section has keys.
    int ReadINI();
    // Writes the given keys into zwt.ini as it is on disk now (read again for this), from the
    // values in memory (paths relative to the program folder); every other key, comment, the
    // order and the encoding stay as they are. A zwt.ini that is gone is written whole again: the
    // file as ReadINI read it (or as the last write left it) with the given keys, and message 1071
    // (and the log) says it was made anew. 0, or 1 after the file-error box naming the file and
    // the system's reason (or the message of a file that is no valid text), with the same in the
    // log; the file is then as it was.
    int WriteINI(const QList<Key>& keys);

    // Lines for the trace log left by the last ReadINI (counts bounded by the keys present).
    // ReadINI runs before the log is set up, so start-up writes them once it is.
    const QStringList& ReadNotes() const { return m_readNotes; }

    QString GetProgramFolder() const { return m_programFolder; } // ends with "/"
    QString GetIniPath() const { return m_iniPath; }

    // Text as held in memory (paths absolute, separators as written).
    QString GetRawText(Key key) const { return m_text[key]; }
    // Text; a path with "/" separators.
    QString GetText(Key key) const;
    int GetNumber(Key key) const { return m_number[key]; }
    void SetText(Key key, const QString& value) { m_text[key] = value; }
    void SetNumber(Key key, int value);

    QString MakeAbsolutePath(const QString& value) const;
    QString MakeRelativePath(const QString& value) const;
    void MakeAbsolutePaths();
    void MakeRelativePaths();

    // Related programs of the layout application ("OPTION_EXE_n", "OPTION_NAME_n").
    const QStringList& GetOptionExes() const { return m_optionExe; }
    const QStringList& GetOptionNames() const { return m_optionName; }
    // Further layout applications: one list per key, one entry per application.
    const QStringList& GetSoftList(SoftKey key) const { return m_soft[key]; }
    const QList<int>& GetSoftOptionCounts() const { return m_softOptionCount; }
    const QStringList& GetSoftOptionExes() const { return m_softOptionExe; }
    const QStringList& GetSoftOptionNames() const { return m_softOptionName; }

    template <Kind K>
    using ValueT = std::conditional_t<K == Kind::TEXT || K == Kind::PATH, QString, int>;

    // One accessor per fixed key: Get<Name>() gives a QString for text and paths, an int otherwise.
#define ZWT_INI_KEY(name, section, key, kind, dflt) \
    ValueT<Kind::kind> Get##name() const { return Value<Kind::kind>(k##name); }
#include "core/ZWTINIKeys.def"
#undef ZWT_INI_KEY

    // Reads the leading decimal integer after optional blanks and a sign; 0 when there is none.
    static long long ParseNumber(const QString& text);

private:
    template <Kind K>
    ValueT<K> Value(Key key) const
    {
        if constexpr (K == Kind::TEXT || K == Kind::PATH)
            return GetText(key);
        else
            return GetNumber(key);
    }
    struct NumberedKeys;
    void ReadValue(Key key, const QString& value);
    void ReportLoadFault(const CIniFile::LoadFault& fault) const;
    QString WrittenValue(Key key) const;
    int BoundedCount(const NumberedKeys& keys, const QString& countKey, long long count, int present);
    void ReadLayoutOptions(const NumberedKeys& keys);
    void ReadFurtherSoft(const NumberedKeys& keys);

    QString m_iniPath;
    QString m_programFolder;
    std::array<QString, KeyCount> m_text;
    std::array<int, KeyCount> m_number {};
    QStringList m_optionExe, m_optionName;
    std::array<QStringList, SoftKeyCount> m_soft;
    QList<int> m_softOptionCount;
    QStringList m_softOptionExe, m_softOptionName;
    QStringList m_readNotes;
    CIniFile m_knownFile; // as read at start or last written: every setting, should the file go
};
