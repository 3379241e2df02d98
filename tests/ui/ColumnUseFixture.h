/*
 * Builds column definitions from a string of letters and reads list widgets back as such strings,
 * so tests compare column orders as text. Columns owns the definitions, and the lists it gives out
 * hold plain pointers to them, so it must outlive the dialogs using them.
 */
#pragma once
// Column lists for the column-use dialog tests, and list helpers by position.
#include "dialogs/ColumnUseLists.h"
#include "model/M010201_Order.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <vector>

namespace ColumnUseFixture {
// Definitions named by the letters of `names`; "_" stands for a column without a name.
struct Columns {
    explicit Columns(const QString& names)
    {
        for (QChar c : names) {
            owned.push_back(std::make_unique<CM010201_Order>(nullptr, c == u'_' ? QString() : QString(c), 0));
            all.append(owned.back().get());
        }
    }
    // Returns the same objects as `all`, in the order asked for, so lists compare by identity.
    // Each letter must exist in `all`; "_" finds nothing, because that column's name is empty.
    CColumnUseLists::List Pick(const QString& names) const
    {
        CColumnUseLists::List out;
        for (QChar c : names)
            out.append(*std::find_if(all.begin(), all.end(), [c](auto* o) { return o->GetName() == QString(c); }));
        return out;
    }
    std::vector<std::unique_ptr<CM010201_Order>> owned;
    CColumnUseLists::List all;
};

inline QString Names(const QListWidget& list)
{
    QString out;
    for (int i = 0; i < list.count(); ++i)
        out += list.item(i)->text().isEmpty() ? QStringLiteral("_") : list.item(i)->text();
    return out;
}
inline QList<int> SelectedRows(const QListWidget& list)
{
    QList<int> out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            out.append(i);
    return out;
}
inline void Select(QListWidget& list, const QList<int>& rows)
{
    // Clearing first makes `rows` the whole selection, not an addition.
    list.clearSelection();
    for (int r : rows)
        list.item(r)->setSelected(true);
}
// Id 1131 looks up "c1131"; the result is null if there is no such button.
inline QPushButton* Button(QDialog& dlg, int id) { return dlg.findChild<QPushButton*>(QStringLiteral("c%1").arg(id)); }
} // namespace ColumnUseFixture
