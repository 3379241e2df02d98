#pragma once
// A layout document named in the style sheet: the document file, the chosen section, and the
// section names last reported for it together with the file's last-write time at that moment.
// The names are asked of the layout application again only when that time changed.
#include "model/M00_KSXElement.h"
#include "model/M0104_Section.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CKSX;
class CXmlElement;

// What a view hands over when it commits its document choice.
struct LayoutDocViewValues {
    QString fname;
    QString section;
    QStringList sections;
};

class CM0104_LayoutDoc : public CM00_KSXElement {
public:
    // Message ids: file missing, sections unreadable, chosen section missing (caption = id - 1).
    struct Messages {
        int fileMissing;
        int sectionRead;
        int sectionMissing;
    };
    CM0104_LayoutDoc(CM00_KSXElement* parent, CKSX* document, const Messages& messages);

    // "fname", "section" and the "section" children; the chosen section is always among them.
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(const LayoutDocViewValues& values);
    // Re-reads the section names when the file changed; 0 success, 1 failure (one message shown:
    // the layout application's cause where it named one, else the section-read message), 2 when
    // the user cancelled at the layout application's question (nothing shown).
    int RefreshSections();
    // Compares the file's last-write time with the one remembered and remembers the new one.
    bool HasFileChanged();
    void Clear();
    void RemoveAllSections() { m_aSection.clear(); }

    QString GetFName() const { return m_strFName; }
    QString GetSection() const { return m_strSection; }
    QStringList GetSectionNames() const { return m_aSectionNames; }

    CM00_KSXElement* m_pParent;
    CKSX* m_pDocument;
    QString m_strFName;
    QString m_strSection;
    QStringList m_aSectionNames;
    std::vector<std::unique_ptr<CM0104_Section>> m_aSection;
    std::array<std::uint16_t, 6> m_fileTime{};

private:
    Messages m_messages;
};
