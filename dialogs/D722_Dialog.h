#pragma once
// "ZWT:オプション設定": the open style sheet's options on four pages. The pages work on copies;
// OK (enabled while both suffixes and the Excel substitute are non-empty) writes them into the
// style sheet, and with "システムの初期値にも設定" first into "zwt.ini" (only the keys the dialog
// sets, on the file as it is now; a zwt.ini deleted meanwhile is made again with every setting,
// and message 1071 says so) and the settings in memory. A write that fails is named in the
// file-error box and the dialog stays open, nothing changed. Without a chosen layout application
// (none listed in zwt.ini, or the style sheet's not among them) OK takes the other settings and
// keeps the layout application of the style sheet and of zwt.ini; the external-software page says
// so. Cancel changes nothing.
#include <QDialog>
#include <memory>

namespace Ui {
class D722_Dialog;
}
class CD7221_Page;
class CD7222_Page;
class CD7223_Page;
class CD7224_Page;
class CKSX;
class CZWTINI;

class CD722_Dialog : public QDialog {
    Q_OBJECT
public:
    // startPage 0 external software, 1 naming rules, 2 intermediate files, 3 other settings.
    // excelEditable: the style sheet is untitled and unchanged, so the Excel substitute may change.
    CD722_Dialog(QWidget* parent, int startPage, CKSX& doc, CZWTINI& ini, bool excelEditable);
    ~CD722_Dialog() override;

    // 1 OK, 2 Cancel, through the dialog runner.
    int DoModal();
    void UpdateOkState();
    void accept() override;

    CD7221_Page* Page0() const { return m_pPage0; }
    CD7222_Page* Page1() const { return m_pPage1; }
    CD7223_Page* Page2() const { return m_pPage2; }
    CD7224_Page* Page3() const { return m_pPage3; }

private:
    // The dialog's system defaults into a copy of the settings, written to zwt.ini; the settings
    // take them only when the write succeeded. 0 or 1.
    int WriteSystemDefaults();

    std::unique_ptr<Ui::D722_Dialog> m_ui;
    CKSX& m_doc;
    CZWTINI& m_ini;
    CD7221_Page* m_pPage0;
    CD7222_Page* m_pPage1;
    CD7223_Page* m_pPage2;
    CD7224_Page* m_pPage3;
};
