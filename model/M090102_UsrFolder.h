/*
 * Supplies the path element base with the attribute name "dname" and the user folder from the
 * settings.
 */
#pragma once
// Element "usr_folder": the user folder.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM090102_UsrFolder : public CM09_PathElement {
public:
    explicit CM090102_UsrFolder(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("dname"), Settings().GetUsrFolder()) {}
};
