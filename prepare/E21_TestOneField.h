#pragma once
// The single-column test: the chain of one processed column (compound column, character
// extraction, conversion tables, prefix and suffix) on one value per input column, with the
// settings being edited in the column-processing dialog. The first failing step ends the chain.
// No box is shown here: a failure is a trace line and 1; the operations show their own messages.
#include "model/NewFieldDialogValues.h"

#include <QString>
#include <QStringList>
#include <vector>

class CM030100_ConvTableFile;
class CM0402_NewField;

class CE21_TestOneField {
public:
    // The values in input-column order; the settings as the dialog's pages hold them (not owned,
    // read at ExecProc).
    CE21_TestOneField(const QStringList& values, const CNewFieldDialogValues* dialog);
    virtual ~CE21_TestOneField() = default;

    // 0 with the final text in GetResult(), 1 when an operation failed (the result stays as it was).
    int ExecProc();
    QString GetResult() const { return m_strResult; }

    // The chain on the given settings; `result` is written only on success. 0, 1 on failure, or
    // CE63_ConvTableProc::kCancelled when the user cancelled a script table.
    static int RunChain(const QStringList& values, const QString& delimiter, short wDelimiter,
                        const CStringSelectionValues& selection, const std::vector<CM030100_ConvTableFile*>& tables,
                        const CAdditionalWordValues& words, QString& result);
    // The chain with a processed column's stored settings.
    static int RunChain(const QStringList& values, const CM0402_NewField& field, QString& result);

private:
    const CNewFieldDialogValues* m_pDialog;
    QStringList m_aValues;
    QString m_strResult;
};
