#pragma once
// The working state of the input files view and the rules by which it takes a newly read file:
// the settings and file list it will hand to the input databases, and copies of the field
// definitions kept consistent with the files. No widget here; the view shows this state and
// applies it. Operations give 0 for success.
//
// Ownership: the file list refers to the style sheet's own files and to the files read in the
// view; only the latter (num 0) are owned here, until an apply hands them over.
#include "model/M0102_FldFormat.h"
#include "model/OrgDBViewValues.h"

#include <QList>
#include <QStringList>
#include <memory>

class CKSX;
class CM0101_OrgDB;

class CV13_InputFiles {
public:
    CV13_InputFiles(CM0101_OrgDB* orgDB, CM0102_FldFormat* fldFormat);
    ~CV13_InputFiles();
    CV13_InputFiles(const CV13_InputFiles&) = delete;
    CV13_InputFiles& operator=(const CV13_InputFiles&) = delete;

    // The style sheet's settings, its files (the same objects) and copies of its definitions.
    void LoadFromModel();
    // Deletes the files read in the view and the definition copies.
    void FreeWorkingCopies();

    // The encoding code a text file is stored with: 0 when the dialog's choice was "自動選択";
    // otherwise the detected code, asking (message 190) when it differs from the chosen one.
    // 0 with `code` set, 1 when the command ends (Cancel, or a file that cannot be read: 247).
    static int ChooseEncoding(const QString& path, short chosen, const QString& chosenName, short& code);
    // A new file with the view's format settings, not yet read; its num is 0.
    std::unique_ptr<CM010101_Order> NewFile(const QString& path, const QString& sheet, short encoding) const;
    // The checks of a read file against the other files and the definitions, with their messages.
    // 0 accepted, 1 refused. May replace the definitions and the rename lists even when refusing
    // nothing (a re-paired or reordered first file).
    int CheckInputFile(const CM010101_Order& file);
    // The same for a file that replaces the one at `index`, compared without it.
    int CheckReplacement(int index, const CM010101_Order& file);

    void InsertInputFile(int index, std::unique_ptr<CM010101_Order> file);
    void ReplaceInputFile(int index, std::unique_ptr<CM010101_Order> file);
    void RemoveInputFile(int index);
    void SwapInputFiles(int a, int b);
    int GetFileCount() const { return int(m_values.files.size()); }
    CM010101_Order* GetFile(int index) const { return m_values.files.at(index); }
    bool IsAddition(const CM010101_Order* file) const;

    // One definition per title field of the only file, when there are none yet.
    void CreateFieldsFromTitle();
    // The unused list (named columns without a use order) and the used list by use order.
    void BuildFieldLists();
    // As BuildFieldLists, and the used columns get the use orders 1..n.
    void SortUsedFields();
    // Used columns keep their relative typesetting order, closed up to 1..m; used columns without
    // one follow; columns not used have none.
    void RenumberLayoutOrders();
    void TakeCheckedFields(const CM0102_FldFormat::OrderList& list);
    void TakeRemappedFields(const CM0102_FldFormat::OrderList& list);
    // The field selection: the used columns get the use orders 1..n in the given order.
    void SetFieldSelection(const QList<CM010201_Order*>& unused, const QList<CM010201_Order*>& used);

    // Hands the settings, the files and copies of the definitions to the style sheet, and renames
    // re-paired columns throughout it.
    void ApplyToModel(CKSX* document);
    void ReloadFieldsFromModel();

    bool ModelHasFields() const { return m_pFldFormat && !m_pFldFormat->m_aOrder.empty(); }

    SOrgDBViewValues m_values;
    CM0102_FldFormat::OrderList m_aField;
    QList<CM010201_Order*> m_aUnused;
    QList<CM010201_Order*> m_aUsed;
    QStringList m_aOldNames;
    QStringList m_aNewNames;

private:
    void TakeFields(const CM0102_FldFormat::OrderList& list);
    void CopyModelFields();

    CM0101_OrgDB* m_pOrgDB;
    CM0102_FldFormat* m_pFldFormat;
};
