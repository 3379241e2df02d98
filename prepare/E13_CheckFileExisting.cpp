#include "prepare/E13_CheckFileExisting.h"

#include "core/FileUtility.h"
#include "core/MissingFileService.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"

#include <algorithm>

namespace {
bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

template <typename T>
int PositionIn(const std::vector<T*>& list, const CM00_KSXElement* element)
{
    const auto it = std::find(list.begin(), list.end(), element);
    return it == list.end() ? 0 : int(it - list.begin()) + 1;
}
} // namespace

CE13_CheckFileExisting::CE13_CheckFileExisting(CKSX* document) : m_pDocument(document)
{
    if (!m_pDocument && CZWTApp::Instance())
        m_pDocument = CZWTApp::Instance()->GetDocument();
    if (m_pDocument) {
        CM01_FileProcess& files = *m_pDocument->m_pFileProcess;
        for (const auto& order : files.m_pOrgDB->m_aOrder)
            m_aOrder.push_back(order.get());
        m_pSampleDoc = files.m_pSampleDoc.get();
        m_pKSXAutoDoc = files.m_pKSXAutoDoc.get();
        for (const auto& key : m_pDocument->m_pSortKeys->m_aField)
            for (const auto& table : key->m_aConversionTable)
                m_aSortTable.push_back(table.get());
        for (const auto& field : m_pDocument->m_pTextProcess->m_aNewField)
            for (const auto& file : field->m_pConversionTable->m_aFile)
                m_aProcTable.push_back(file.get());
        m_pTestTemplateDoc = m_pDocument->m_pExecution->m_pTestTemplateDoc.get();
        m_pTemplateDoc = m_pDocument->m_pExecution->m_pTemplateDoc.get();
    }
    CollectFiles();
}

CE13_CheckFileExisting::~CE13_CheckFileExisting() = default;

void CE13_CheckFileExisting::CollectFiles()
{
    m_aEntry.clear();
    auto add = [this](auto* element, short kind) {
        m_aEntry.push_back(std::make_unique<CE13_CheckFileData>(element, &element->m_strFName, kind));
    };
    for (CM010101_Order* order : m_aOrder)
        add(order, 1);
    if (m_pSampleDoc)
        add(m_pSampleDoc, 2);
    if (m_pKSXAutoDoc)
        add(m_pKSXAutoDoc, 3);
    for (CM030101_ConversionTable* table : m_aSortTable)
        add(table, 4);
    for (CM04020301_File* file : m_aProcTable)
        add(file, 5);
    // A template is needed only while its document output is on.
    if (m_pDocument && m_pTestTemplateDoc && m_pDocument->m_pExecution->m_pTestOutputDoc->m_nOutput == 1)
        add(m_pTestTemplateDoc, 6);
    if (m_pDocument && m_pTemplateDoc && m_pDocument->m_pExecution->m_pOutputDoc->m_nOutput == 1)
        add(m_pTemplateDoc, 7);
    m_strOldPrefix.clear();
    m_strNewPrefix.clear();
}

int CE13_CheckFileExisting::ExecProc()
{
    ZWT_TRACE("CE13_CheckFileExisting::ExecProc");
    CZWTApp* app = CZWTApp::Instance();
    if (app)
        app->SetProgress(QStringLiteral("ファイルの有無をチェックしています..."), 0, int(m_aEntry.size()), 1);
    for (std::size_t i = 0; i < m_aEntry.size(); ++i) {
        CE13_CheckFileData& entry = *m_aEntry[i];
        // Settled by the rule: neither checked again nor counted.
        if (entry.m_bDone)
            continue;
        if (const int checked = CheckFile(entry); checked != 0) {
            if (checked != kCancelled)
                ZWT_TRACE_ERROR();
            return checked;
        }
        entry.m_bDone = true;
        ApplyRule(i + 1);
        // A cancel stops the check; the caller learns of it from the progress window.
        if (app && app->StepSubProgress())
            return 0;
    }
    return 0;
}

int CE13_CheckFileExisting::CheckFile(CE13_CheckFileData& entry)
{
    const QString missing = entry.GetFName();
    if (missing.isEmpty() || FileExists(missing))
        return 0;
    SMissingFileRequest request{m_pDocument ? m_pDocument->GetPathName() : QString(), missing, entry.m_nKind,
                                GetFileNumber(entry)};
    CZWTApp* app = CZWTApp::Instance();
    if (app && app->IsAutoMode()) {
        CMissingFileService::ReportMissing(request);
        return 1;
    }
    const SMissingFileAnswer answer = CMissingFileService::Current().AskMissingFile(request);
    switch (answer.result) {
    case CMissingFileService::kYes:
        // An answer without a file cannot replace the name; it is kept, as with No.
        if (!answer.newPath.isEmpty()) {
            SetRule(missing, answer.newPath);
            SetFName(entry, answer.newPath);
        }
        return 0;
    case CMissingFileService::kNo:
        // The name stays; the loading that follows meets the missing file.
        return 0;
    case CMissingFileService::kCancel:
        return kCancelled;
    default:
        return 1; // nobody could answer: the missing file was reported
    }
}

int CE13_CheckFileExisting::GetFileNumber(const CE13_CheckFileData& entry) const
{
    switch (entry.m_nKind) {
    case 1:
        return PositionIn(m_aOrder, entry.m_pElement);
    case 4:
        return PositionIn(m_aSortTable, entry.m_pElement);
    case 5:
        return PositionIn(m_aProcTable, entry.m_pElement);
    default:
        return 0;
    }
}

void CE13_CheckFileExisting::SetRule(const QString& oldPath, const QString& newPath)
{
    m_strOldPrefix.clear();
    m_strNewPrefix.clear();
    if (oldPath.size() <= 1)
        return;
    // A path from Windows ends its folder with "\", one chosen here with "/": either counts.
    for (qsizetype i = 1; i < newPath.size() && i < oldPath.size(); ++i) {
        const qsizetype oldCut = oldPath.size() - i;
        const qsizetype newCut = newPath.size() - i;
        if (IsSeparator(oldPath[oldCut - 1]) && IsSeparator(newPath[newCut - 1])
            && QStringView(oldPath).mid(oldCut) == QStringView(newPath).mid(newCut)) {
            m_strOldPrefix = oldPath.left(oldCut);
            m_strNewPrefix = newPath.left(newCut);
            return;
        }
    }
}

QString CE13_CheckFileExisting::ConvertPath(const QString& path) const
{
    if (m_strOldPrefix.isEmpty() || path.size() <= m_strOldPrefix.size() || !path.startsWith(m_strOldPrefix))
        return QString();
    QString rest = path.mid(m_strOldPrefix.size());
    rest.replace(u'\\', u'/');
    return m_strNewPrefix + rest;
}

void CE13_CheckFileExisting::ApplyRule(std::size_t first)
{
    if (m_strOldPrefix.isEmpty() || m_strNewPrefix.isEmpty())
        return;
    for (std::size_t i = first; i < m_aEntry.size(); ++i) {
        CE13_CheckFileData& entry = *m_aEntry[i];
        if (!entry.m_bDone && RelocateFile(entry) == 0)
            entry.m_bDone = true;
    }
}

// Moves a name under the old folder to the new folder when the file is there, whether or not the
// old file still exists: a moved job is taken as a whole. 0 when the entry is settled.
int CE13_CheckFileExisting::RelocateFile(CE13_CheckFileData& entry)
{
    const QString fname = entry.GetFName();
    if (fname.isEmpty())
        return 0;
    const QString moved = ConvertPath(fname);
    if (moved.isEmpty() || !FileExists(moved))
        return 1;
    SetFName(entry, moved);
    return 0;
}

// A name the user changed is a change of the style sheet like any other: unsaved, it would be
// asked for again at the next open and missed by the next automatic run.
void CE13_CheckFileExisting::SetFName(CE13_CheckFileData& entry, const QString& path)
{
    if (path == entry.GetFName())
        return;
    entry.SetFName(path);
    if (m_pDocument)
        m_pDocument->m_bModified = true;
}
