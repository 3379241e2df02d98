#pragma once
// What the clipboard copies of conditions, sort keys and processed columns share: the root element
// written as XML without declaration or indentation under a private format, and read back only
// when the text parses and the root has the expected name.
#include "platform/XmlElement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CM00_ClipboardCopy {
public:
    // Puts the root's XML on the clipboard; whether the clipboard took it is not a failure.
    static void PutOnClipboard(const CXmlElement& root, int format);
    // The root of the clipboard text under the format, or null when there is none, the text is not
    // well-formed or the root has another name.
    static std::unique_ptr<CXmlElement> TakeFromClipboard(int format, const QString& rootName);
    // The "%d" value of a part flag; an absent or non-numeric attribute reads as 0.
    static short ReadPartFlag(const CXmlElement& root, const QString& name);
    // Message 390: a pasted name was emptied because no offered column has it.
    static void ReportEmptiedNames();

    // Saves the item of every selected row (counted from 1, in selection order) into a "field"
    // element. 1 when a row is outside the list or an item fails to save.
    template <typename List>
    static int SaveRows(const List& list, const QList<int>& rows, CXmlElement& root, const QString& elementName)
    {
        for (int row : rows) {
            if (row < 1 || row > int(list.size()))
                return 1;
            if (list[size_t(row - 1)]->Save(root.AppendElement(elementName)) != 0)
                return 1;
        }
        return 0;
    }

    // Copies of the pasted conditions appended to a view's list, each keeping its name only when
    // an offered column has it; message 390 once when a name was emptied.
    template <typename Item, typename Owner, typename Source>
    static void AppendConditionCopies(const Source& pasted, std::vector<std::unique_ptr<Item>>& list, Owner* owner,
                                      const QStringList& columns)
    {
        bool emptied = false;
        for (const auto& item : pasted) {
            const bool keep = columns.contains(item->GetName());
            emptied = emptied || (!keep && !item->GetName().isEmpty());
            list.push_back(std::make_unique<Item>(owner, *item, keep));
        }
        if (emptied)
            ReportEmptiedNames();
    }
};
