#pragma once
// Element "sys_table_folder": the system folder of conversion tables.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM090103_SysTableFolder : public CM09_PathElement {
public:
    explicit CM090103_SysTableFolder(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("dname"), Settings().GetSysTableFolder()) {}
};
