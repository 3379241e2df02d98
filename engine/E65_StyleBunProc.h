#pragma once
// Applies one statement node for the current record: the statement text with its column tags
// replaced by the record's values, line ends made CR LF, written to the tagged text.
#include <QString>
#include <QStringView>
#include <functional>

class CE65_StyleProc;
class CE65_TaggedTextFile;
class CM0102_FldFormat;
class CM04_TextProcess;
class CM0501_StyleBun;

class CE65_StyleBunProc {
public:
    CE65_StyleBunProc(CE65_StyleProc* styleProc, CM0501_StyleBun* node);
    virtual ~CE65_StyleBunProc();

    // 0, or 1 when the text could not be written.
    int ExecProc();
    // The statement text with every complete column tag replaced by its value.
    QString ReplaceFieldTags();
    void ReplaceFieldTags(QString& out); // appends to out
    // The value of a column name for the current record; empty when the name matches nothing.
    QString GetFieldValue(const QString& name);

    // The tag rules on a text: calls `piece` with each literal part (isName false) and each
    // column name (isName true), in order. A start text without an end text after it leaves the
    // rest of the text literal.
    static void SplitFieldTags(const QString& text, const QString& prefix, const QString& suffix,
                               const std::function<void(QStringView piece, bool isName)>& piece);
    // Line ends become CR LF (a lone LF stays), then the line-break substitute becomes CR LF.
    static QString MakeLineEnds(const QString& text, const QString& returnText);
    static void MakeLineEnds(const QString& text, const QString& returnText, QString& out); // replaces out

    CE65_StyleProc* m_pStyleProc;
    CM0501_StyleBun* m_pNode;
    CM0102_FldFormat* m_pFldFormat;
    QString m_strReturn;
    CM04_TextProcess* m_pTextProcess;
    CE65_TaggedTextFile* m_pOutputFile;

private:
    void AppendValue(QString& out, int column);
};
