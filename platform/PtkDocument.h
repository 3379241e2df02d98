#pragma once
// A layout document (".ptk"): named sections in document order, each holding tagged text.
// The file format is described in tools/ptk7/README.md. Reading is strict: anything that is not
// a whole document in that format is refused, so a truncated or foreign file never loads.
#include <QList>
#include <QString>

class CPtkDocument {
public:
    struct Section {
        QString name;
        QString text;
    };
    // The page a document was made for, in millimetres, and whether its pages face each other
    // (spreads). Documents made without one (`ptk7 /new`, older files) have none.
    struct Page {
        int widthMm = 0;
        int heightMm = 0;
        bool spreads = false;
    };
    static constexpr int kMinPageMm = 10;
    static constexpr int kMaxPageMm = 5000;

    // 0 on success, 1 on failure (ErrorString says why).
    int Load(const QString& path);
    // The system's reason after a Load that could not open or read the file (a missing file
    // included); empty after one that read a file that is no document.
    QString ReadReason() const { return m_readReason; }
    int Save(const QString& path) const; // atomic: the old file stays when the write fails
    QString WriteReason() const { return m_writeReason; } // the system's reason after a failed Save
    // Parses or makes the file's bytes.
    int Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    bool IsTemplate() const { return m_bTemplate; }
    void SetTemplate(bool on) { m_bTemplate = on; }
    bool HasPage() const { return m_page.widthMm > 0; }
    Page GetPage() const { return m_page; }
    // 1 when a side lies outside kMinPageMm .. kMaxPageMm (ErrorString says which).
    int SetPage(const Page& page);

    const QList<Section>& Sections() const { return m_sections; }
    QStringList SectionNames() const;
    // Index of the section with exactly this name, -1 when there is none.
    qsizetype FindSection(const QString& name) const;
    // Adds a section at the end; 1 when the name is empty or taken.
    int AddSection(const QString& name, const QString& text = QString());
    void SetSectionText(qsizetype index, const QString& text) { m_sections[index].text = text; }
    void AppendSectionText(qsizetype index, const QString& text) { m_sections[index].text += text; }

    QString ErrorString() const { return m_error; }

private:
    int Fail(const QString& why) const;
    bool m_bTemplate = false;
    Page m_page;
    QList<Section> m_sections;
    mutable QString m_error;
    QString m_readReason;
    mutable QString m_writeReason;
};
