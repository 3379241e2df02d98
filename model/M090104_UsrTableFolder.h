#pragma once
// Element "usr_table_folder": the user folder of conversion tables.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM090104_UsrTableFolder : public CM09_PathElement {
public:
    explicit CM090104_UsrTableFolder(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("dname"), Settings().GetUsrTableFolder()) {}
};
