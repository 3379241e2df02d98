#pragma once
// Conversion tables of a processed column, applied in list order: each converts the output of
// the one before.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <vector>

class CM040203_ConversionTable;
class CM030100_ConvTableFile;

class CE6403_ConversionTable {
public:
    // From the style sheet: the pointers of the element's file list (an absent element: none).
    CE6403_ConversionTable(const QString& value, const CM040203_ConversionTable* tables);
    // From the edited page: its list of table files (not owned).
    CE6403_ConversionTable(const QString& value, const std::vector<CM030100_ConvTableFile*>& files);
    virtual ~CE6403_ConversionTable() = default;

    // 0; CE63_ConvTableProc::kCancelled after a cancel; > 0 when a table failed (the result then
    // holds the earlier tables' output).
    int ExecProc();
    QString GetValue() const { return m_strResult; }
    // The tables over each of `count` values on its own, value(0) first, each value's result given
    // to `take` in order: a Perl table converts them all in one interpreter, in this order. A lone
    // Perl table takes the values as it converts them and hands each result back as it comes, so
    // neither is held whole. 0, CE63_ConvTableProc::kCancelled, or > 0 when a table failed; what
    // `take` was given counts only after 0. `record` names the record of a value a script fails on.
    int ExecEach(std::size_t count, const std::function<QStringView(std::size_t)>& value,
                 const std::function<void(QStringView)>& take,
                 const std::function<QString(std::size_t)>& record = {}) const;
    bool HasTables() const { return !m_aFiles.empty(); }

    QString m_strValue;
    std::vector<CM030100_ConvTableFile*> m_aFiles;
    QString m_strResult;
};
