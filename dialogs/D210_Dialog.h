#pragma once
// "ZWT:加工処理詳細設定": one processed column defined on four pages (列名設定, 文字抽出, 変換テーブル,
// 文字の付加), with a single-column test on a sample record, an original record or typed values.
// The dialog never changes the style sheet's column: it holds a CNewFieldDialogValues, which the
// caller hands to CM0402_NewField::SetFromDialog after OK. Loaded tables, the test settings and a
// reloaded database do reach the document, whatever button closes the dialog.
//
// Names: a new column is proposed "<first input column><suffix>1" (the next number free among the
// caller's columns); OK makes the name unique (message 306) for a new column and for a renamed
// one, never for an edited column whose name did not change.
#include "dialogs/TestOneFieldOwner.h"
#include "model/NewFieldDialogValues.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

namespace Ui {
class D210_Dialog;
}
class CD2101_Dialog;
class CD2102_Dialog;
class CD2103_Dialog;
class CD211_Page;
class CD212_Page;
class CD213_Page;
class CD214_Page;
class CKSX;
class CM0402_NewField;

class CD210_Dialog : public QDialog, public CTestOneFieldOwner {
    Q_OBJECT
public:
    enum Page { kCompoundPage = 0, kExtractionPage = 1, kTablePage = 2, kWordPage = 3 };
    enum TestDB { kSampleDB = 0, kOrgDB = 1, kKeyboard = 2 };

    // `values`: the column being edited (its name not empty), or empty values for a new column.
    // `columnNames`: the caller's processed columns, the edited one included.
    CD210_Dialog(CKSX& ksx, CNewFieldDialogValues values, const QStringList& columnNames, QWidget* parent = nullptr,
                 int firstPage = kCompoundPage, bool nameFixed = false);
    ~CD210_Dialog() override;

    // Runs the dialog modally: QDialog::Accepted when OK, `values` filled; after Cancel `values`
    // are as they came.
    static int Run(CKSX& ksx, CNewFieldDialogValues& values, const QStringList& columnNames, QWidget* parent);
    // The same with the page to open, the name fixed and an input column to preset.
    static int Run(CKSX& ksx, CNewFieldDialogValues& values, const QStringList& columnNames, QWidget* parent,
                   int firstPage, bool nameFixed, const QString& inputFieldName);

    // Before the dialog is shown: the input column to choose at once.
    void SetInputFieldName(const QString& name) { m_strInputFieldName = name; }
    QString GetNewFieldName() const { return m_strName; }
    const CNewFieldDialogValues& Values() const { return m_values; }
    CNewFieldDialogValues TakeValues() { return std::move(m_values); }

    void MakeDefaultName();
    // 0 when a column is chosen and the extraction is valid; otherwise 172 or 241 was shown.
    int CheckInput();
    void ShowTestArea(bool show);

    // CTestOneFieldOwner
    short GetTestDB() const override { return m_nTestDB; }
    QString GetTestFieldName() const override { return m_strName; }
    int ExecTestOneField() override;

    CD211_Page& Page211() const { return *m_pPage211; }
    CD212_Page& Page212() const { return *m_pPage212; }
    CD213_Page& Page213() const { return *m_pPage213; }
    CD214_Page& Page214() const { return *m_pPage214; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreatePages(int firstPage);
    void CreateTestPanes();
    void OnPageChange(int index);
    void ChooseTestDB(short kind);
    void ShowTestPane();
    void UpdateControls();
    bool HasSamples() const;
    bool HasInputFiles() const;
    int CheckConvTables();
    int TestSampleDB();
    int TestOrgDB();
    int TestKeyboardInput();
    int RunChain(const QStringList& values, QString& result) const;
    void ShowTest(const QStringList& values, const QString& result);
    void ReadPages();

    std::unique_ptr<Ui::D210_Dialog> m_ui;
    CKSX& m_ksx;
    CNewFieldDialogValues m_values;
    QString m_strOriginalName; // empty for a new column
    // The caller's columns by name, for the naming rules; m_pSelf stands for the edited one.
    std::vector<std::unique_ptr<CM0402_NewField>> m_aCallerFields;
    const CM0402_NewField* m_pSelf = nullptr;
    std::unique_ptr<CM0402_NewField> m_pTableOwner; // owner of the tables the page adds
    CD211_Page* m_pPage211 = nullptr;
    CD212_Page* m_pPage212 = nullptr;
    CD213_Page* m_pPage213 = nullptr;
    CD214_Page* m_pPage214 = nullptr;
    CD2101_Dialog* m_pSamplePane = nullptr;
    CD2102_Dialog* m_pRecordPane = nullptr;
    CD2103_Dialog* m_pKeyboardPane = nullptr;
    int m_nPage = 0;
    short m_nTestDB = kSampleDB;
    bool m_bNameFixed = false;
    bool m_bNameEntered = false;
    bool m_bTestAreaShown = false;
    bool m_bInitialised = false;
    QString m_strName;
    QString m_strInputFieldName;
};
