#pragma once
// A combo box in the controls' fixed font whose drop-down list is as wide as its longest entry.
#include <QComboBox>

class CComboBoxExt : public QComboBox {
    Q_OBJECT
public:
    explicit CComboBoxExt(QWidget* parent = nullptr);
    // Call after filling the list: the widest entry plus one average character plus 20 pixels
    // (21 for an empty list).
    void AdjustDroppedWidth();
    int DroppedWidth() const { return m_nDroppedWidth; }

private:
    int m_nDroppedWidth = 0;
};
