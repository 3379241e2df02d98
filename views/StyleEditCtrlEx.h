#pragma once
// The statement editor with its marks: a white background, an orange arrow at each line break
// (not where a line only wraps) and a green "[EOD]" where the text ends (top left when empty),
// with a 10-pixel margin on the right. The marks are painted over the viewport from the caret
// rectangles of the visible lines, so they follow scrolling and wrapping.
#include "views/StyleEditCtrl.h"

class CStyleEditCtrlEx : public CStyleEditCtrl {
    Q_OBJECT
public:
    explicit CStyleEditCtrlEx(QWidget* parent = nullptr);

    // Where the marks go, in viewport coordinates: one point per line-end arrow, and the end mark.
    QList<QPoint> LineEndMarks() const;
    QPoint EndMark() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint PositionOf(int pos) const;
};
