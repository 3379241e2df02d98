#pragma once
// A small job for run tests: two comma-separated input files ("id", "name") in a folder, and a
// style sheet that reads them, with an execution section the test gives.
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

namespace exectest {

// "id,name" and `count` records "<file>-<n>".
inline QByteArray CsvBytes(int file, int count)
{
    QByteArray bytes = "id,name\r\n";
    for (int n = 1; n <= count; ++n)
        bytes += QByteArray::number(n) + ",r" + QByteArray::number(file) + "-" + QByteArray::number(n) + "\r\n";
    return bytes;
}

// Rewrites an input file and moves its last-write time on, so a run sees the change.
inline bool RewriteCsv(const QString& path, int file, int count)
{
    if (!WriteAllBytes(path, CsvBytes(file, count)))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(QDateTime::currentDateTime().addSecs(60 * file + count), QFileDevice::FileModificationTime);
}

inline QString Escape(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'"', QStringLiteral("&quot;")).replace(u'<', QStringLiteral("&lt;"));
}

// Writes a.csv, b.csv and job.ksx into `folder` (ending with "/"); returns the style sheet's path.
inline QString WriteJob(const QString& folder, const QString& executionXml, int count1 = 3, int count2 = 2)
{
    WriteAllBytes(folder + "a.csv", CsvBytes(1, count1));
    WriteAllBytes(folder + "b.csv", CsvBytes(2, count2));
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<kelvaran_style_sheet ver=\"1.0\">\r\n"
        "<file_process>\r\n<org_db format=\"csv\" title_rec=\"1\" first_rec=\"2\">\r\n"
        "<order num=\"1\" fname=\"" + Escape(folder + "a.csv") + "\" sheet=\"\" encoding=\"自動選択\"/>\r\n"
        "<order num=\"2\" fname=\"" + Escape(folder + "b.csv") + "\" sheet=\"\" encoding=\"自動選択\"/></org_db>\r\n"
        "<fld_format>\r\n<order num=\"1\" ksx=\"1\" layout=\"1\" name=\"id\"/>\r\n"
        "<order num=\"2\" ksx=\"2\" layout=\"2\" name=\"name\"/></fld_format></file_process>\r\n" +
        executionXml + "\r\n</kelvaran_style_sheet>\r\n";
    const QString path = folder + "job.ksx";
    WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(QStringLiteral("<2.0>") + xml));
    return path;
}

// Every output off, the tagged-text and intermediate names in `folder`.
inline QString ExecutionXml(const QString& folder, bool text = false)
{
    return "<execution><sample_db input=\"no\"/>"
           "<output_text output=\"" + QString(text ? "yes" : "no") + "\" fname=\"" + Escape(folder + "out.txt") +
           "\" encoding=\"Unicode\" open=\"no\"/>"
           "<test_output_text fname=\"" + Escape(folder + "test.txt") + "\" encoding=\"Unicode\" open=\"no\"/>"
           "</execution>";
}

// Writes loop.txt into `folder`, a "pl形式" conversion table whose script never ends (or, tamed,
// one that ends at once), and returns a processed column that runs it: a run of a job with it
// holds its outputs' locks until it is ended.
inline QString RunawayProcessXml(const QString& folder, bool tamed = false)
{
    WriteAllBytes(folder + "loop.txt", (tamed ? QStringLiteral("#タイトル：止まる\n#logic=\"pl\"\ns/r/R/;\n")
                                              : QStringLiteral("#タイトル：止まらない\n#logic=\"pl\"\n1 while 1;\n"))
                                           .toUtf8());
    return "<text_process><new_name suffix=\"~\"/><new_field name=\"p\" num=\"1\" delimiter2join=\"\" w_delimiter=\"no\">"
           "<in_field num=\"1\" name=\"name\"/><conversion_table><file num=\"1\" fname=\"" + Escape(folder + "loop.txt") +
           "\" sheet=\"\" encoding=\"自動選択\"/></conversion_table></new_field></text_process>\r\n";
}

} // namespace exectest
