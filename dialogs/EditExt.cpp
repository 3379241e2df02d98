/*
 * Sets the ControlFont::Gothic9 font once, in the constructor.
 */
#include "dialogs/EditExt.h"

#include "dialogs/ControlFont.h"

CEditExt::CEditExt(QWidget* parent) : QLineEdit(parent) { setFont(ControlFont::Gothic9()); }
