#pragma once
// What a window shows cut off, measured with each control's own font and style: a label, push
// button, check box, radio button or combo box whose text is wider than the room its control
// gives it, a cell of a list or tree (the first 50 rows) narrower than its text, and a grid whose
// columns leave more than a third of its width empty. Only controls
// that are shown count; a label that wraps, a rich text and an empty text never do.
#include <QStringList>

class QWidget;

namespace WholeTexts {
// One line per fault ("c1086: 「本文」 needs 30, has 6"); empty when every text is whole.
QStringList Problems(const QWidget& window);
} // namespace WholeTexts
