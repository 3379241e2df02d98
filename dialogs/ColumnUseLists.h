#pragma once
// The two lists of the column-use dialogs, without widgets: the columns to choose from (left)
// and the chosen columns in their order (right). Positions are list positions; each operation
// takes the selections of both lists and gives back the selections to show afterwards.
// Two kinds share it: a use list, where a column stands on one side only and a returned column
// goes back to its place among all columns; and a typesetting list, whose left side never changes
// and whose right side may hold a column more than once.
#include <QList>

class CM010201_Order;

class CColumnUseLists {
public:
    using List = QList<CM010201_Order*>;
    enum Kind { kUse, kTypesetting };

    // kUse: `all` is every definition in definition order, `left` the unused ones, `right` the
    // used ones. kTypesetting: `all` is ignored and `left` stays as given.
    CColumnUseLists(Kind kind, List all, List left, List right);

    const List& Left() const { return m_aLeft; }
    const List& Right() const { return m_aRight; }

    struct Selection {
        QList<int> left;
        QList<int> right;
        int scrollTo = -1; // the right position to bring to the top, -1 to leave the list
    };
    // The left selection (or every left column) goes to the right list: appended, or after the
    // last selected right item. The moved columns come out selected on the right.
    Selection Take(const QList<int>& leftSelected, const QList<int>& rightSelected);
    Selection TakeAll(const QList<int>& leftSelected, const QList<int>& rightSelected);
    // The selected right items leave the list; on the left they come out selected.
    Selection Return(const QList<int>& rightSelected);
    // Gives back the left selection to show (a typesetting list keeps its own).
    QList<int> ReturnAll(const QList<int>& leftSelected);
    // The selected run moves one place (step -1 or +1); false when the move is not open.
    static bool CanMove(const QList<int>& selected, int count, int step);
    QList<int> Move(const QList<int>& selected, int step);

private:
    void RebuildLeft();

    Kind m_eKind;
    List m_aAll;
    List m_aLeft;
    List m_aRight;
};
