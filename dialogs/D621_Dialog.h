#pragma once
// "ZWT:組版テキスト一括生成終了": the record totals of a finished batch run and the path of its
// output data check sheet. "詳細表示(&D)" starts the file-display script with the check sheet,
// the three intermediate files (empty where their output is off) and the month's log; when it
// cannot be started, message 229 and the dialog stays. Enter does nothing; "閉じる(&C)", Escape
// and the close box end it with 2.
#include <QDialog>
#include <memory>

namespace Ui {
class D621_Dialog;
}
class CE65_CreateOutDateCheckFile;
class CKSX;
class CZWTINI;

class CD621_Dialog : public QDialog {
    Q_OBJECT
public:
    // The run's totals come from its check-sheet writer; the settings and the document are read
    // while the dialog runs.
    CD621_Dialog(QWidget* parent, const CE65_CreateOutDateCheckFile& writer, const CZWTINI* ini,
                 const CKSX* document);
    CD621_Dialog(QWidget* parent, int inputTotal, int extractedTotal, int outputTotal, const CZWTINI* ini,
                 const CKSX* document);
    ~CD621_Dialog() override;

    void accept() override {}
    void reject() override { done(2); }
    // The file-display script's values: check sheet, three intermediates, month log.
    QStringList DetailValues() const;
    int OnShowDetail();

private:
    std::unique_ptr<Ui::D621_Dialog> m_ui;
    const CZWTINI* m_pIni;
    const CKSX* m_pDocument;
};
