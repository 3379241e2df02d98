#pragma once
// One file the referenced-file check looks for: the style-sheet element that names it, which
// kind of reference it is, and whether it was settled (found, re-set or relocated).
#include <QString>

class CM00_KSXElement;

class CE13_CheckFileData {
public:
    // The element and its file-name member; neither is owned.
    CE13_CheckFileData(CM00_KSXElement* element, QString* fname, short kind)
        : m_pElement(element), m_pFName(fname), m_nKind(kind)
    {
    }
    virtual ~CE13_CheckFileData() = default;

    QString GetFName() const { return *m_pFName; }
    // Written straight into the element; the document is not marked modified.
    void SetFName(const QString& fname) { *m_pFName = fname; }

    CM00_KSXElement* m_pElement;
    QString* m_pFName;
    short m_nKind;       // 1 to 7, see CMissingFileService::KindLabel
    bool m_bDone = false; // checked or relocated
};
