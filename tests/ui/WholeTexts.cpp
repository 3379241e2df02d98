#include "tests/ui/WholeTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>

namespace {
// The text as drawn: "&" marks a mnemonic and "&&" is a literal "&".
QString WithoutMnemonic(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text[i]);
    }
    return shown;
}

int Need(const QWidget& w, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, w.fontMetrics().horizontalAdvance(line));
    return widest;
}

QString Name(const QWidget& w)
{
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

// The text a control shows and the room it gives that text; false for controls not measured.
bool TextAndRoom(const QWidget& w, QString& text, int& room)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->wordWrap() || rich)
            return false;
        text = label->buddy() ? WithoutMnemonic(label->text()) : label->text();
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        room = label->contentsRect().width() - 2 * label->margin() - indent;
        return true;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        text = combo->currentText();
        room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        return true;
    }
    QStyle::SubElement contents;
    if (qobject_cast<const QPushButton*>(&w))
        contents = QStyle::SE_PushButtonContents;
    else if (qobject_cast<const QCheckBox*>(&w))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(&w))
        contents = QStyle::SE_RadioButtonContents;
    else
        return false;
    const auto& button = static_cast<const QAbstractButton&>(w);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (const auto* push = qobject_cast<const QPushButton*>(&w); push && push->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    text = WithoutMnemonic(button.text());
    room = button.style()->subElementRect(contents, &option, &button).width();
    if (!button.icon().isNull())
        room -= button.iconSize().width() + 4;
    return true;
}

// Grids fill their width: their columns leave at most a third of it empty.
bool LeavesGridEmpty(const QTableView& grid, QString& fault)
{
    const QHeaderView* header = grid.horizontalHeader();
    if (!grid.model() || grid.model()->columnCount() == 0 || header->stretchLastSection())
        return false;
    const int width = grid.viewport()->width();
    const int used = header->length();
    if ((width - used) * 3 <= width)
        return false;
    fault = QStringLiteral("%1: columns use %2 of %3").arg(Name(grid)).arg(used).arg(width);
    return true;
}
} // namespace

QStringList WholeTexts::Problems(const QWidget& window)
{
    QStringList problems;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        QString fault;
        if (const auto* grid = qobject_cast<const QTableView*>(w)) {
            // The fixed columns lie over their grid, which is measured whole.
            if (grid->objectName() != QLatin1String("fixedColumns") && LeavesGridEmpty(*grid, fault))
                problems.append(fault);
            continue;
        }
        QString text;
        int room = 0;
        if (!TextAndRoom(*w, text, room) || text.isEmpty())
            continue;
        const int need = Need(*w, text);
        if (need > room)
            problems.append(QStringLiteral("%1: 「%2」 needs %3, has %4").arg(Name(*w), text).arg(need).arg(room));
    }
    return problems;
}
