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
#include <QTreeView>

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

// The width a text needs. Qt sizes some controls by the text's advance and others by how far its
// ink reaches (a full-width bracket's blank half, a glyph's overhang); a text is cut when it is
// wider than its room by both.
int Need(const QWidget& w, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        const QRect ink = w.fontMetrics().boundingRect(line);
        widest = std::max(widest, std::min(w.fontMetrics().horizontalAdvance(line), ink.x() + ink.width()));
    }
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

// Lists and trees show each cell whole within its column (a file dialog's names, sizes, types and
// dates; the places beside them).
void CutCells(const QAbstractItemView& view, QStringList& problems)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    const QModelIndex root = view.rootIndex();
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    const int margin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    for (int row = 0; row < std::min(model->rowCount(root), 50); ++row) {
        for (int column = 0; column < model->columnCount(root); ++column) {
            if (tree && tree->isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column, root);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect rect = view.visualRect(index);
            if (text.isEmpty() || rect.isEmpty())
                continue;
            int need = view.fontMetrics().horizontalAdvance(text) + margin;
            if (!index.data(Qt::DecorationRole).isNull())
                need += view.iconSize().isValid() ? view.iconSize().width() + 4
                                                  : view.style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
            if (need > rect.width())
                problems.append(QStringLiteral("%1: 「%2」 needs %3, has %4").arg(Name(view), text).arg(need).arg(rect.width()));
        }
    }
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
        if (const auto* items = qobject_cast<const QAbstractItemView*>(w); items && !qobject_cast<const QHeaderView*>(w)) {
            CutCells(*items, problems);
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
