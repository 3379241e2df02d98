#pragma once
// The column lists the views show: the used columns in use order and the typesetting sequence.
// Unlike CM0102_FldFormat::UseList, which stops at the first missing number, these sort on the
// order, so a hand-edited style sheet with gaps (ksx 1, 3) or a repeated number still lists
// every column; equal orders keep the definitions' own order.
#include "model/M0102_FldFormat.h"

#include <QList>

class CM0102_ColumnLists {
public:
    // The definitions with a use order of 1 or more, by that order.
    static QList<CM010201_Order*> ByUseOrder(const CM0102_FldFormat::OrderList& list);
    // The same definitions in their stored order.
    static QList<CM010201_Order*> UsedInStoredOrder(const CM0102_FldFormat::OrderList& list);
    // One entry per typesetting position of 1 or more, by position (a definition appears once
    // for each position it holds).
    static QList<CM010201_Order*> ByLayoutOrder(const CM0102_FldFormat::OrderList& list);
};
