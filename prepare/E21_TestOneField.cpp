/*
 * Passes one processed column's input values through four engine operations, each built on the
 * text the one before it gave, and hands back the last text. The dialog's settings and a stored
 * column's settings are first brought into the same plain form and then run by the same function,
 * so a change to the steps or their order reaches both. Each step reports 0 for success, and a
 * nonzero code stops the chain.
 */
#include "prepare/E21_TestOneField.h"

#include "core/TraceLog.h"
#include "engine/E63_ConvTableProc.h"
#include "engine/E6401_CompoundField.h"
#include "engine/E6402_StringSelection.h"
#include "engine/E6403_ConversionTable.h"
#include "engine/E6404_AdditionalWord.h"
#include "model/M040202_StringSelection.h"
#include "model/M040203_ConversionTable.h"
#include "model/M040204_AdditionalWord.h"
#include "model/M0402_NewField.h"

CE21_TestOneField::CE21_TestOneField(const QStringList& values, const CNewFieldDialogValues* dialog)
    : m_pDialog(dialog), m_aValues(values)
{
}

// A nonzero code from the chain, a cancelled script table included, comes back as 1 here.
int CE21_TestOneField::ExecProc()
{
    ZWT_TRACE("CE21_TestOneField::ExecProc");
    if (m_pDialog == nullptr) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    std::vector<CM030100_ConvTableFile*> tables;
    tables.reserve(m_pDialog->tables.size());
    // The pointers are borrowed: the dialog values keep owning the tables and must outlive the
    // run.
    for (const auto& file : m_pDialog->tables)
        tables.push_back(file.get());
    if (RunChain(m_aValues, m_pDialog->delimiter2join, m_pDialog->wDelimiter, m_pDialog->selection, tables,
                 m_pDialog->words, m_strResult) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE21_TestOneField::RunChain(const QStringList& values, const QString& delimiter, short wDelimiter,
                                const CStringSelectionValues& selection,
                                const std::vector<CM030100_ConvTableFile*>& tables, const CAdditionalWordValues& words,
                                QString& result)
{
    CE6401_CompoundField compound(values, delimiter, wDelimiter);
    if (compound.ExecProc() != 0)
        return 1;
    CE6402_StringSelection selected(compound.GetValue(), selection);
    if (selected.ExecProc() != 0)
        return 1;
    CE6403_ConversionTable converted(selected.GetValue(), tables);
    // A cancel keeps its own code so that callers can tell it from a failure; other nonzero codes
    // become 1.
    if (const int rc = converted.ExecProc(); rc != 0)
        return rc == CE63_ConvTableProc::kCancelled ? rc : 1;
    CE6404_AdditionalWord final(converted.GetValue(), words);
    if (final.ExecProc() != 0)
        return 1;
    result = final.GetValue();
    return 0;
}

int CE21_TestOneField::RunChain(const QStringList& values, const CM0402_NewField& field, QString& result)
{
    std::vector<CM030100_ConvTableFile*> tables;
    // A column may lack its settings objects: the chain then gets an empty table list here and
    // default-constructed values below.
    if (field.m_pConversionTable != nullptr)
        for (const auto& file : field.m_pConversionTable->m_aFile)
            tables.push_back(file.get());
    const CStringSelectionValues selection =
        field.m_pStringSelection != nullptr ? field.m_pStringSelection->GetValues() : CStringSelectionValues();
    const CAdditionalWordValues words =
        field.m_pAdditionalWord != nullptr ? field.m_pAdditionalWord->GetValues() : CAdditionalWordValues();
    return RunChain(values, field.m_strDelimiter2Join, field.m_nWDelimiter, selection, tables, words, result);
}
