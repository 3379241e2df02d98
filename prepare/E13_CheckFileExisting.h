#pragma once
// Checks, right after a style sheet was read, that every file it names exists: the input files,
// the two sample documents, the conversion tables of the sort keys and of the processed columns,
// and the templates whose document output is on. A missing file may be re-set to a file of the
// same name elsewhere; that teaches a rule (old folder → new folder) which then moves every later
// name under the old folder whose file exists under the new one. Re-set and moved names go straight
// into the document and mark it modified, so that closing asks to save what the user chose (nothing
// is saved without that answer). Automatic mode reports the first missing file.
// A file behind a folder that may not be searched is not known to be missing (FileExists): it is
// not asked about, and its reading names the system's reason.
#include "prepare/E13_CheckFileData.h"

#include <QString>
#include <memory>
#include <vector>

class CKSX;
class CM010101_Order;
class CM0104_LayoutDoc;
class CM030101_ConversionTable;
class CM04020301_File;

class CE13_CheckFileExisting {
public:
    // On the application's current document, or the one given.
    explicit CE13_CheckFileExisting(CKSX* document = nullptr);
    virtual ~CE13_CheckFileExisting();
    CE13_CheckFileExisting(const CE13_CheckFileExisting&) = delete;
    CE13_CheckFileExisting& operator=(const CE13_CheckFileExisting&) = delete;

    // Result of ExecProc when the user stopped the opening at a missing file: no failure, and
    // nothing logged here, so that the caller logs the cancel of the opening once.
    static constexpr int kCancelled = 2;
    // 0 when every file was checked, or the progress window was cancelled; kCancelled; 1 when a
    // file is missing and nobody can be asked (automatic mode, no dialog).
    int ExecProc();

    const std::vector<std::unique_ptr<CE13_CheckFileData>>& GetEntries() const { return m_aEntry; }
    // 1-based position of an input file or table among those of its kind; 0 for other kinds.
    int GetFileNumber(const CE13_CheckFileData& entry) const;

    // The relocation rule learnt from one re-set file: the two paths without their shortest common
    // tail that begins after a separator ("\" or "/") in both. Empty when there is none.
    void SetRule(const QString& oldPath, const QString& newPath);
    // The path moved by the rule ("/" after the new prefix); empty when the rule does not apply.
    QString ConvertPath(const QString& path) const;
    QString GetOldPrefix() const { return m_strOldPrefix; }
    QString GetNewPrefix() const { return m_strNewPrefix; }

private:
    void CollectFiles();
    int CheckFile(CE13_CheckFileData& entry);
    void ApplyRule(std::size_t first);
    int RelocateFile(CE13_CheckFileData& entry);
    void SetFName(CE13_CheckFileData& entry, const QString& path);

    CKSX* m_pDocument;
    std::vector<std::unique_ptr<CE13_CheckFileData>> m_aEntry;
    std::vector<CM010101_Order*> m_aOrder;
    CM0104_LayoutDoc* m_pSampleDoc = nullptr;
    CM0104_LayoutDoc* m_pKSXAutoDoc = nullptr;
    std::vector<CM030101_ConversionTable*> m_aSortTable;
    std::vector<CM04020301_File*> m_aProcTable;
    CM0104_LayoutDoc* m_pTestTemplateDoc = nullptr;
    CM0104_LayoutDoc* m_pTemplateDoc = nullptr;
    QString m_strOldPrefix;
    QString m_strNewPrefix;
};
