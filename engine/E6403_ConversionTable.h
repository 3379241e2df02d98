#pragma once
// Conversion tables of a processed column, applied in list order: each converts the output of
// the one before.
#include <QString>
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
    bool HasTables() const { return !m_aFiles.empty(); }

    QString m_strValue;
    std::vector<CM030100_ConvTableFile*> m_aFiles;
    QString m_strResult;
};
