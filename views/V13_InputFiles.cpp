/*
 * Keeps an editable picture of the input settings, the file list and the column definitions, apart
 * from the model until it is applied. LoadFromModel fills it; a file made by NewFile is to be read
 * and passed by CheckInputFile or CheckReplacement before it is inserted. m_aUnused and m_aUsed
 * hold raw pointers into m_aField, so every step that clears m_aField clears both lists as well.
 * ApplyToModel hands the result to the model and runs the pending renames.
 */
#include "views/V13_InputFiles.h"

#include "core/FieldRemapService.h"
#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_ColumnLists.h"
#include "platform/TextEncoding.h"
#include "prepare/E13_CheckOrgDB.h"
#include "prepare/E13_UpdateFieldName.h"

#include <algorithm>

CV13_InputFiles::CV13_InputFiles(CM0101_OrgDB* orgDB, CM0102_FldFormat* fldFormat)
    : m_pOrgDB(orgDB), m_pFldFormat(fldFormat)
{
}

CV13_InputFiles::~CV13_InputFiles() { FreeWorkingCopies(); }

void CV13_InputFiles::LoadFromModel()
{
    // Runs before the list is refilled, so that files read earlier in the view are released and no
    // pointer to them remains.
    FreeWorkingCopies();
    m_values.files.clear();
    if (m_pOrgDB) {
        m_values.format = m_pOrgDB->m_nFormat;
        m_values.delimiter = m_pOrgDB->m_strDelimiter;
        m_values.titleRec = m_pOrgDB->m_nTitleRec;
        m_values.firstRec = m_pOrgDB->m_nFirstRec;
        for (const auto& file : m_pOrgDB->m_aOrder)
            m_values.files.append(file.get());
    }
    CopyModelFields();
    // Renames not yet applied belong to the definitions just replaced, so they are dropped with
    // them.
    m_aOldNames.clear();
    m_aNewNames.clear();
    BuildFieldLists();
}

void CV13_InputFiles::FreeWorkingCopies()
{
    // Must come before additions is cleared: IsAddition looks the pointer up there, and afterwards
    // the list would keep pointers to deleted files. The model's own files stay in the list.
    m_values.files.removeIf([this](CM010101_Order* f) { return IsAddition(f); });
    m_values.additions.clear();
    m_aUnused.clear();
    m_aUsed.clear();
    m_aField.clear();
}

void CV13_InputFiles::CopyModelFields()
{
    m_aUnused.clear();
    m_aUsed.clear();
    m_aField.clear();
    if (!m_pFldFormat)
        return;
    // Deep copies, so edits to use and layout orders do not reach the model before ApplyToModel.
    for (const auto& o : m_pFldFormat->m_aOrder)
        m_aField.push_back(std::make_unique<CM010201_Order>(*o));
}

int CV13_InputFiles::ChooseEncoding(const QString& path, short chosen, const QString& chosenName, short& code)
{
    if (chosen == 0) {
        code = 0; // detected again at every read
        return 0;
    }
    QString why;
    const int detected = CTextEncoding::DetectFile(path, &why, chosen);
    if (!CTextEncoding::IsKnownCode(detected)) {
        // Detection only fails on a file it cannot read: say so rather than do nothing.
        CMessageAlert::ShowCannotRead(path, why);
        return 1;
    }
    if (detected != chosen) {
        // Yes takes the detected code, No keeps the chosen one, and any other answer ends the
        // command with `code` left unset.
        CMessageAlert ask(nullptr, 190, 189, MessageType::kYesNoCancel, path, CTextEncoding::CodeName(detected),
                          chosenName);
        if (ask.m_nResult == MessageAnswer::kNo) {
            code = chosen;
            return 0;
        }
        if (ask.m_nResult != MessageAnswer::kYes)
            return 1;
    }
    code = short(detected);
    return 0;
}

std::unique_ptr<CM010101_Order> CV13_InputFiles::NewFile(const QString& path, const QString& sheet, short encoding) const
{
    return std::make_unique<CM010101_Order>(m_pOrgDB, path, sheet, encoding, m_values.format, m_values.delimiter,
                                            m_values.titleRec, m_values.firstRec, true);
}

int CV13_InputFiles::CheckInputFile(const CM010101_Order& file)
{
    // The checks run from the basic to the specific, and the first failure refuses the file. With
    // titleRec 0 there are no title names, so only the record, delimiter and same-format checks
    // apply.
    CE13_CheckOrgDB check(&file, m_values.titleRec, m_pOrgDB, m_pFldFormat);
    if (check.CheckRecordExisting() != 0)
        return 1;
    if (check.CheckDelimiter() != 0) {
        CMessageAlert(nullptr, 132, 131, MessageType::kError, file.GetLabel());
        return 1;
    }
    if (m_values.titleRec > 0) {
        if (check.CheckTitleRecord() != 0 || check.CheckTitleFieldName() != 0 || check.CheckSameFieldName() != 0)
            return 1;
        // Only the first file can rearrange the definitions. Once another file is in the list, a
        // new one has to fit m_aField as it stands.
        if (ModelHasFields() && m_values.files.isEmpty()) {
            // The first file is compared with the style sheet's own definitions.
            if (check.CheckUsedField() != 0) {
                CMessageAlert ask(nullptr, 136, 135, MessageType::kOkCancel, file.GetLabel(), check.MissingUsedFields());
                if (ask.m_nResult != MessageAnswer::kOk)
                    return 1;
                SFieldRemapRequest request;
                request.fieldFormat = m_pFldFormat;
                request.definitions = &m_aField;
                const CM010101_OrgDBRecord title = file.GetTitleRecord();
                for (int i = 0; i < title.GetFieldCount(); ++i)
                    request.titleNames.append(title.GetValue(i));
                const SFieldRemapAnswer answer = CFieldRemapService::Current().AskFieldRemap(request);
                if (answer.result != CFieldRemapService::kOk)
                    return 1;
                // The old and new names are only stored here; the rename itself waits for
                // ApplyToModel. Returning at once skips nothing, because the file list is empty in
                // this branch and there is no other file to compare with.
                TakeRemappedFields(answer.definitions);
                m_aOldNames = answer.oldNames;
                m_aNewNames = answer.newNames;
                return 0;
            }
            if (check.CheckFieldOrder() != 0)
                return 1;
            TakeCheckedFields(check.GetOrders());
        }
    }
    if (m_values.files.isEmpty())
        return 0;
    if (check.CheckSameFormat(m_aField) != 0) {
        CMessageAlert(nullptr, 138, 137, MessageType::kError, m_values.files.first()->GetLabel(), file.GetLabel());
        return 1;
    }
    return 0;
}

int CV13_InputFiles::CheckReplacement(int index, const CM010101_Order& file)
{
    // Taking the file out makes the check see the list as it will be after the replacement. With a
    // single file the list becomes empty, so the new file is checked as a first file. `index` must
    // be valid, and the old file goes back whatever the result.
    CM010101_Order* replaced = m_values.files.takeAt(index);
    const int result = CheckInputFile(file);
    m_values.files.insert(index, replaced);
    return result;
}

bool CV13_InputFiles::IsAddition(const CM010101_Order* file) const
{
    return std::any_of(m_values.additions.begin(), m_values.additions.end(),
                       [file](const auto& a) { return a.get() == file; });
}

void CV13_InputFiles::InsertInputFile(int index, std::unique_ptr<CM010101_Order> file)
{
    // Num 0 marks a file read in the view.
    file->m_nNum = 0;
    // An index outside the list is pulled to its nearest end: with 3 files, 9 appends and -1 puts
    // the file first. The raw pointer is taken before the move on the next line empties `file`.
    m_values.files.insert(std::clamp(index, 0, GetFileCount()), file.get());
    m_values.additions.push_back(std::move(file));
}

void CV13_InputFiles::ReplaceInputFile(int index, std::unique_ptr<CM010101_Order> file)
{
    // Removing the only file also drops the definitions when the model has none, so they can be
    // created anew from the replacement's title.
    RemoveInputFile(index);
    InsertInputFile(index, std::move(file));
}

void CV13_InputFiles::RemoveInputFile(int index)
{
    if (index < 0 || index >= GetFileCount())
        return;
    CM010101_Order* file = m_values.files.takeAt(index);
    // A file of the style sheet stays alive: the style sheet holds it until the next apply.
    std::erase_if(m_values.additions, [file](const auto& a) { return a.get() == file; });
    // Without definitions in the model, m_aField can only describe the files of the view, so it
    // goes with the last of them.
    if (m_values.files.isEmpty() && !ModelHasFields()) {
        m_aUnused.clear();
        m_aUsed.clear();
        m_aField.clear();
    }
}

void CV13_InputFiles::SwapInputFiles(int a, int b)
{
    if (a >= 0 && b >= 0 && a < GetFileCount() && b < GetFileCount())
        m_values.files.swapItemsAt(a, b);
}

void CV13_InputFiles::CreateFieldsFromTitle()
{
    // Existing definitions are never overwritten, and with several files there is no single title
    // to take the names from.
    if (!m_aField.empty() || GetFileCount() != 1)
        return;
    const CM010101_OrgDBRecord title = m_values.files.first()->GetTitleRecord();
    if (title.IsNull())
        return;
    // The number counts every title field, while `k` counts only the named ones. A title of A, an
    // empty name and B gives numbers 1, 2, 3, with use and layout orders 1 for A and 2 for B.
    int k = 0;
    for (int i = 0; i < title.GetFieldCount(); ++i) {
        const QString name = title.GetValue(i);
        auto field = std::make_unique<CM010201_Order>(m_pFldFormat, name, 0);
        field->m_nNum = i + 1;
        if (!name.isEmpty()) {
            field->m_nKSX = ++k;
            field->m_aLayout = {k};
        }
        m_aField.push_back(std::move(field));
    }
    BuildFieldLists();
}

void CV13_InputFiles::BuildFieldLists()
{
    // Only the two lists are rebuilt; the use orders in m_aField stay as they are, gaps included.
    m_aUnused.clear();
    for (const auto& o : m_aField)
        if (o->m_nKSX <= 0 && !o->m_strName.isEmpty())
            m_aUnused.append(o.get());
    // Sorted on the use order, so a gap (1, 2, 4) hides no column.
    m_aUsed = CM0102_ColumnLists::ByUseOrder(m_aField);
}

void CV13_InputFiles::SortUsedFields()
{
    m_aUnused.clear();
    QList<CM010201_Order*> used;
    for (const auto& o : m_aField) {
        if (o->m_strName.isEmpty())
            continue;
        if (o->m_nKSX <= 0)
            m_aUnused.append(o.get());
        else
            used.append(o.get());
    }
    // Stable, so columns with equal use orders keep their order in m_aField. Use orders 2, 5, 5
    // become 1, 2, 3.
    std::stable_sort(used.begin(), used.end(), [](auto* a, auto* b) { return a->m_nKSX < b->m_nKSX; });
    for (qsizetype i = 0; i < used.size(); ++i)
        used[i]->m_nKSX = int(i + 1);
    m_aUsed = used;
}

void CV13_InputFiles::RenumberLayoutOrders()
{
    // One column can hold several layout positions. With A at 2 and 5, B at 3 and C without any,
    // the sorted positions 2, 3, 5 give the sequence A, B, A, then C is added. A ends with 1 and
    // 3, B with 2, C with 4.
    QList<int> positions;
    for (const CM010201_Order* o : m_aUsed)
        positions += o->m_aLayout;
    std::sort(positions.begin(), positions.end());
    QList<CM010201_Order*> sequence;
    // The search result is used without a test because each position was collected from these same
    // columns.
    for (int p : positions)
        sequence.append(*std::find_if(m_aUsed.begin(), m_aUsed.end(), [p](auto* o) { return o->HasLayoutOrder(p); }));
    for (CM010201_Order* o : m_aUsed)
        if (o->m_aLayout.isEmpty())
            sequence.append(o);
    // The old positions are cleared only after the sequence is complete, since it is built from
    // them. Going through m_aField also removes those of unused columns.
    for (auto& o : m_aField)
        o->m_aLayout.clear();
    for (qsizetype k = 0; k < sequence.size(); ++k)
        sequence[k]->m_aLayout.append(int(k + 1));
}

void CV13_InputFiles::TakeFields(const CM0102_FldFormat::OrderList& list)
{
    // `list` must not be m_aField itself, which is emptied before the copying starts.
    m_aUnused.clear();
    m_aUsed.clear();
    m_aField.clear();
    for (const auto& o : list) {
        m_aField.push_back(std::make_unique<CM010201_Order>(*o));
        m_aField.back()->m_pParent = m_pFldFormat;
        // The size after the insertion gives numbers from 1 in list order.
        m_aField.back()->m_nNum = int(m_aField.size());
    }
    // Goes first, because RenumberLayoutOrders works on m_aUsed.
    SortUsedFields();
    RenumberLayoutOrders();
}

void CV13_InputFiles::TakeCheckedFields(const CM0102_FldFormat::OrderList& list) { TakeFields(list); }

void CV13_InputFiles::TakeRemappedFields(const CM0102_FldFormat::OrderList& list) { TakeFields(list); }

void CV13_InputFiles::SetFieldSelection(const QList<CM010201_Order*>& unused, const QList<CM010201_Order*>& used)
{
    // The pointers must refer to elements of m_aField. Every use order is reset before the used
    // columns are numbered, so a column missing from `used` ends with 0 and then loses its layout
    // positions.
    m_aUnused = unused;
    m_aUsed = used;
    for (auto& o : m_aField)
        o->m_nKSX = 0;
    for (qsizetype i = 0; i < m_aUsed.size(); ++i)
        m_aUsed[i]->m_nKSX = int(i + 1);
    RenumberLayoutOrders();
}

void CV13_InputFiles::ApplyToModel(CKSX* document)
{
    if (m_pOrgDB)
        m_pOrgDB->SetFromView(m_values);
    if (m_pFldFormat)
        m_pFldFormat->SetFromView(m_aField);
    if (!m_aOldNames.isEmpty()) {
        // The rename follows the handover, when the model has already received the new
        // definitions.
        CE13_UpdateFieldName rename(m_aOldNames, m_aNewNames, document);
        rename.ExecProc();
    }
    // Emptied so that a second apply does not repeat the same renames.
    m_aOldNames.clear();
    m_aNewNames.clear();
}

void CV13_InputFiles::ReloadFieldsFromModel()
{
    // Refreshes only the definitions; the settings, the file list and the pending renames are
    // kept.
    CopyModelFields();
    BuildFieldLists();
}
