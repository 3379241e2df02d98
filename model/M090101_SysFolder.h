/*
 * Supplies the path element base with the attribute name "dname" and the system folder from the
 * settings.
 */
#pragma once
// Element "sys_folder": the system folder.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM090101_SysFolder : public CM09_PathElement {
public:
    explicit CM090101_SysFolder(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("dname"), Settings().GetSysFolder()) {}
};
