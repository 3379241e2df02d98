#pragma once
// "その他": the Excel line-break substitute (changeable only while the style sheet is untitled and
// unchanged), the sample database's average method, empty fields, when the column-name palette
// shows, and whether leaving a step asks to apply its edits.
#include <QWidget>
#include <memory>

namespace Ui {
class D7224_Page;
}

class CD7224_Page : public QWidget {
    Q_OBJECT
public:
    struct Values {
        QString excelReturn;
        short ave = 1;          // 0 med, 1 ave, 2 mode
        short inFieldNull = 0;  // 0 empty fields ignored, 1 included
        short fieldPalette = 0; // 0 on_edit, 1 on_style, 2 always
        short confirmation = 1; // 1 ask
    };
    CD7224_Page(const Values& values, bool excelEditable, QWidget* parent = nullptr);
    ~CD7224_Page() override;
    const Values& GetValues() const { return m_values; }

signals:
    void Changed();

private:
    std::unique_ptr<Ui::D7224_Page> m_ui;
    Values m_values;
};
