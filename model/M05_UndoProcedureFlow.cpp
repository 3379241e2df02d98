/*
 * Turns the procedure flow and its two definition sets into one XML text and rebuilds them from
 * such a text. Capturing writes the three sections under one root and replaces the stored snapshot
 * once all of them are written. Restoring parses the committed text, reads it into temporary
 * objects as a trial, then empties the document's own objects and reads the same tree into them.
 * Both reads go through ReadSections, so the trial takes the same path as the real one.
 */
#include "model/M05_UndoProcedureFlow.h"

#include "core/TraceLog.h"
#include "model/KSX.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"

namespace {
const QString kRoot = QStringLiteral("kelvaran_style_sheet");
const QString kProcedureFlow = QStringLiteral("procedure_flow");
const QString kStyleDefinitions = QStringLiteral("style_definitions");
const QString kIfDefinitions = QStringLiteral("if_definitions");

// Reads the sections of the snapshot into the given flow and definition sets; the first
// failing section stops.
int ReadSections(const CXmlElement& root, CM05_ProcedureFlow& flow, CM06_StyleDefinitions& styles,
                 CM07_IfDefinitions& ifs)
{
    // Sections are matched by name, in document order. An element with another name leaves the
    // result at 0 and is passed over.
    for (const CXmlElement* child : root.Elements()) {
        int result = 0;
        if (child->Name() == kProcedureFlow)
            result = flow.OpenKSX(*child, true);
        else if (child->Name() == kStyleDefinitions)
            result = styles.OpenKSX(*child);
        else if (child->Name() == kIfDefinitions)
            result = ifs.OpenKSX(*child);
        if (result != 0) {
            ZWT_LOG(1, QStringLiteral("CM05_UndoProcedureFlow::Undo() %1 [ERROR]").arg(child->Name()));
            return 1;
        }
    }
    return 0;
}
} // namespace

int CM05_UndoProcedureFlow::CreateSnapshot()
{
    ZWT_TRACE("CM05_UndoProcedureFlow::CreateSnapshot");
    CKSX& doc = *m_pDocument;
    CXmlElement root(kRoot);
    root.SetAttribute(QStringLiteral("ver"), QStringLiteral("1"));
    if (doc.m_pProcedureFlow->Save(root.AppendElement(kProcedureFlow), true) != 0
        || doc.m_pStyleDefinitions->Save(root.AppendElement(kStyleDefinitions)) != 0
        || doc.m_pIfDefinitions->Save(root.AppendElement(kIfDefinitions)) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    QStringList dropped;
    // Names of elements that lost characters in writing are logged, and the snapshot still counts
    // as taken.
    m_strSnapshot = CXmlWriter::Write(root, {true, false}, &dropped);
    for (const QString& element : dropped)
        ZWT_LOG(1, QStringLiteral("CM05_UndoProcedureFlow::CreateSnapshot() XML で使用できない文字を削除しました。要素：%1")
                       .arg(element));
    return 0;
}

int CM05_UndoProcedureFlow::Undo()
{
    ZWT_TRACE("CM05_UndoProcedureFlow::Undo");
    QString error;
    const std::unique_ptr<CXmlElement> root = CXmlReader::Parse(m_strUndo, &error);
    if (!root || root->Name() != kRoot) {
        ZWT_LOG(1, QStringLiteral("CM05_UndoProcedureFlow::Undo() [ERROR] %1").arg(error));
        return 1;
    }
    CKSX& doc = *m_pDocument;
    // A trial read first, so a snapshot that fails half way never empties the model.
    {
        CM05_ProcedureFlow flow(&doc);
        CM06_StyleDefinitions styles(&doc);
        CM07_IfDefinitions ifs(&doc);
        if (ReadSections(*root, flow, styles, ifs) != 0)
            return 1;
    }
    // The flow is emptied first, so its nodes go before the definitions they are bound to.
    doc.m_pProcedureFlow->Clear();
    doc.m_pStyleDefinitions->Reset();
    doc.m_pIfDefinitions->Clear();
    const int result = ReadSections(*root, *doc.m_pProcedureFlow, *doc.m_pStyleDefinitions, *doc.m_pIfDefinitions);
    // Binding waits until every section is read: the snapshot holds the flow ahead of the
    // definitions its nodes name by id.
    doc.m_pProcedureFlow->ResolveAllStyleBuns();
    doc.m_pProcedureFlow->ResolveAllIfs();
    return result;
}
