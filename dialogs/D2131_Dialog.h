#pragma once
// "ZWT:RDB 形式ファイル": an Excel sheet or a TAB- or comma-separated file set up as a conversion
// table, one column searched and another one replacing, from a given row on. The dialog fills a
// CConvTableDialogValues, which the caller hands to the table reference's SetFromDialog.
// OK checks, in order: the file (and sheet) fits the format (174, 176, 178; a delimited file must
// hold its delimiter), then the first row (180), the search column (182), the replacement
// column (184). The radios change only the format: a file chosen before stays and OK judges it.
#include "model/ConvTableDialogValues.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class D2131_Dialog;
}
class CKSX;
class CM030100_ConvTableFile;
class CNumberEdit;

class CD2131_Dialog : public QDialog {
    Q_OBJECT
public:
    // For a new table `reference` is null. `document` gives the file dialog's start folder.
    CD2131_Dialog(QWidget* parent, const CM030100_ConvTableFile* reference, const CKSX* document = nullptr);
    ~CD2131_Dialog() override;

    // 1 after OK, 2 after Cancel (through the dialog runner).
    int DoModal();
    const CConvTableDialogValues& Values() const { return m_values; }
    QString GetFName() const { return m_values.fname; }
    QString GetSheet() const { return m_values.sheet; }
    const QStringList& GetSheetNames() const { return m_aSheetNames; }

    // 0 when every check passed; otherwise its message was shown.
    int CheckInput();
    void accept() override;
    void OnBrowse();

private:
    void FillSheetList();
    int LoadSheetNames();
    bool CheckDelimitedFile(const QString& delimiter) const;
    void ClearFile();
    static void ShowNumber(int value, CNumberEdit* field);
    static bool ReadNumber(const CNumberEdit* field, int& value);

    std::unique_ptr<Ui::D2131_Dialog> m_ui;
    CConvTableDialogValues m_values;
    QStringList m_aSheetNames;
    QString m_strDialogFolder;
};
