#pragma once
// A list whose horizontal scroll range reaches the widest entry plus one average character.
#include <QListWidget>

class CListBoxExt : public QListWidget {
    Q_OBJECT
public:
    explicit CListBoxExt(QWidget* parent = nullptr);
    // Call after every change of the entries; 0 for an empty list.
    void AdjustHorizontalExtent();
    int HorizontalExtent() const { return m_nExtent; }

private:
    int m_nExtent = 0;
};
