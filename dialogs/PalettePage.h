#pragma once
// What the palette's two pages share: a list of names; the chosen one is what the palette
// inserts, also on a double click. A page supplies the names from the frame's document.
#include <QStringList>
#include <QWidget>

class CD521_Dialog;
class CKSX;
class CListBoxExt;
class CZWTINI;

class CPalettePage : public QWidget {
    Q_OBJECT
public:
    // Refills the list from the frame's document; the chosen name is cleared.
    void RefreshList();
    QString ChosenName() const { return m_strChosen; }
    virtual CListBoxExt* List() const = 0;

protected:
    explicit CPalettePage(CD521_Dialog* palette);
    // Connects the list's choice and double click; the page calls it once its form is set up.
    void ConnectList();
    // The names to list, for the frame's document and settings (either may be null).
    virtual QStringList Names(const CKSX* document, const CZWTINI* ini) const = 0;

private:
    CD521_Dialog* m_pPalette;
    QString m_strChosen;
};
