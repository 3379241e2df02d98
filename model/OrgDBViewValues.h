#pragma once
// The input files view's working copy of the input databases, which the element takes over when
// the view applies. The list refers to the element's own files and to the view's additions; only
// the additions are owned here, so no file ever has two owners.
#include "model/M010101_Order.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

struct SOrgDBViewValues {
    short format = CM010101_Order::kComma;
    QString delimiter;
    int titleRec = 1;
    int firstRec = 2;
    QList<CM010101_Order*> files;                             // in run order
    std::vector<std::unique_ptr<CM010101_Order>> additions; // files read in the view, not yet applied
};
