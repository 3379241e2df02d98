/*
 * Runs each command as one straight pass: check the arguments, load or build a CPtkDocument in
 * memory, change it, and write the output last. A failure returns at once through one of the Fail
 * helpers, which log the error and supply the exit code, so no output document is touched before
 * the final Save. Export differs in that it writes its result file before anything else. The
 * methods share only the log and keep nothing between calls.
 */
#include "tools/ptk7/PtkCommands.h"

#include "platform/PtkDocument.h"
#include "platform/Utf16TextFile.h"
#include "tools/ptk7/TaggedTextFile.h"

int CPtkCommands::Fail(const QString& text) const
{
    m_log.Error(text);
    return 1;
}

int CPtkCommands::FailWrite(const QString& path, const QString& why) const
{
    m_log.Error(QStringLiteral("cannot write %1: %2").arg(path, why));
    return kCannotWrite;
}

int CPtkCommands::FailRead(const QString& path, const QString& why) const
{
    m_log.Error(QStringLiteral("cannot read %1: %2").arg(path, why));
    return kCannotRead;
}

// `doc` must be the object whose Load has just failed, since its stored reason picks the code:
// with a reason from the system the result is kCannotRead, without one it is 1 and the document's
// own error text is logged.
int CPtkCommands::FailLoad(const QString& path, const CPtkDocument& doc) const
{
    return doc.ReadReason().isEmpty() ? Fail(doc.ErrorString()) : FailRead(path, doc.ReadReason());
}

int CPtkCommands::Import(const QString& textPath, const QString& templatePath, const QString& section,
                         const QString& outputPath, bool overwrite)
{
    m_log.Info(QStringLiteral("import %1 into section \"%2\" of %3 as %4 (%5)")
                   .arg(textPath, section, templatePath, outputPath,
                        overwrite ? QStringLiteral("overwrite") : QStringLiteral("append")));
    if (textPath.isEmpty() || templatePath.isEmpty() || outputPath.isEmpty() || section.isEmpty())
        return Fail(QStringLiteral("import needs /m:, /i:, /s: and /o:"));
    CPtkDocument doc;
    // The template and its section are checked before the text is read, so when both inputs are
    // bad the template's error is the one reported.
    if (doc.Load(templatePath) != 0)
        return FailLoad(templatePath, doc);
    const qsizetype index = doc.FindSection(section);
    if (index < 0)
        return Fail(QStringLiteral("the document %1 has no section \"%2\"").arg(templatePath, section));
    QString text, error, why;
    // A filled `why` is the system's reason and leads to kCannotRead; an empty one leaves `error`
    // to explain and gives 1.
    if (CTaggedTextFile::Read(textPath, text, error, &why) != 0)
        return why.isEmpty() ? Fail(error) : FailRead(textPath, why);
    if (overwrite)
        doc.SetSectionText(index, text);
    else
        doc.AppendSectionText(index, text);
    // What is saved is a document, whatever the template was.
    doc.SetTemplate(false);
    if (doc.Save(outputPath) != 0)
        return FailWrite(outputPath, doc.WriteReason());
    m_log.Info(QStringLiteral("import done: %1").arg(outputPath));
    return 0;
}

int CPtkCommands::Export(const QString& docPath, const QString& section, const QString& textPath,
                         const QString& resultPath)
{
    m_log.Info(QStringLiteral("export section \"%1\" of %2 to %3").arg(section, docPath, textPath));
    // The result says "100" only after the text is written; a stale result never survives.
    QString why;
    // Written even before the arguments are checked, so a call without /s: still leaves "0"
    // behind. An empty `resultPath` skips this write and the closing one.
    if (!resultPath.isEmpty() && CUtf16TextFile::WriteWhole(resultPath, u"0\r\n", &why) != 0)
        return FailWrite(resultPath, why);
    if (docPath.isEmpty() || section.isEmpty() || textPath.isEmpty())
        return Fail(QStringLiteral("export needs /i:, /s: and /x:"));
    CPtkDocument doc;
    if (doc.Load(docPath) != 0)
        return FailLoad(docPath, doc);
    const qsizetype index = doc.FindSection(section);
    if (index < 0)
        return Fail(QStringLiteral("the document %1 has no section \"%2\"").arg(docPath, section));
    if (CUtf16TextFile::WriteWhole(textPath, doc.Sections()[index].text, &why) != 0)
        return FailWrite(textPath, why);
    // The text is already on disk here; if only this write fails, the command still returns
    // kCannotWrite.
    if (!resultPath.isEmpty() && CUtf16TextFile::WriteWhole(resultPath, u"100\r\n", &why) != 0)
        return FailWrite(resultPath, why);
    m_log.Info(QStringLiteral("export done: %1").arg(textPath));
    return 0;
}

int CPtkCommands::Template(const QString& docPath, const QString& outputPath)
{
    m_log.Info(QStringLiteral("template from %1 as %2").arg(docPath, outputPath));
    if (docPath.isEmpty() || outputPath.isEmpty())
        return Fail(QStringLiteral("template needs /i: and /o:"));
    CPtkDocument doc;
    if (doc.Load(docPath) != 0)
        return FailLoad(docPath, doc);
    doc.SetTemplate(true);
    if (doc.Save(outputPath) != 0)
        return FailWrite(outputPath, doc.WriteReason());
    m_log.Info(QStringLiteral("template done: %1").arg(outputPath));
    return 0;
}

int CPtkCommands::New(const QString& outputPath, const QStringList& sections)
{
    if (outputPath.isEmpty() || sections.isEmpty())
        return Fail(QStringLiteral("new needs /o: and at least one /s:"));
    CPtkDocument doc;
    // The first refused name ends the command before Save, so no file is made from a partial list.
    for (const QString& name : sections)
        if (doc.AddSection(name) != 0)
            return Fail(doc.ErrorString());
    if (doc.Save(outputPath) != 0)
        return FailWrite(outputPath, doc.WriteReason());
    m_log.Info(QStringLiteral("new document: %1").arg(outputPath));
    return 0;
}
