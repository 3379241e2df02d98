#pragma once
// The file dialog of the whole program: Qt's own dialog (never the desktop's, so that a row can
// be added) with a row "文字コード(&C):" below it whose list (c1020) offers the text encodings of
// the caller's purpose code. After OK the chosen encoding is there as a code (0 自動選択,
// 2 シフトJIS, 3 Unicode, 4 UnicodeBE, 5 UTF-8, 6 UTF-8N) and as its name; a purpose above 22 has
// an empty, disabled list and leaves both at 0 and "".
// Filters come in the form "説明 (*.a)|*.a|説明2|*.b;*.c||" and become name filters that match
// without regard to case.
#include <QFileDialog>

class CComboBoxExt;

class CFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    CFileDialogEx(short purpose, bool open, const QString& defaultExtension, const QString& fileName,
                  const QString& filter, QWidget* parent = nullptr);

    // 1 (OK) or 2 (Cancel), through the dialog runner.
    int DoModal();
    QString GetPathName() const;
    short GetEncodingCode() const { return m_nEncoding; }
    QString GetEncodingName() const { return m_strEncodingName; }
    void SetInitialFolder(const QString& folder);

    // The entries of a purpose's list and the index selected at first (-1 for none).
    static QStringList EncodingEntries(short purpose, bool open, int* preselected = nullptr);
    // The code of an encoding name; -1 for a text that is none of the six.
    static short EncodingCode(const QString& name);
    static QStringList NameFilters(const QString& filter);
    // Room for whole names, sizes, types and dates in any of the program's file dialogs.
    static void GiveRoom(QFileDialog& dialog);

    void accept() override;

private:
    void FillEncodingList();
    void ReadEncoding();

    short m_nPurpose;
    bool m_bOpen;
    short m_nEncoding = 0;
    QString m_strEncodingName;
    CComboBoxExt* m_pEncoding = nullptr;
};
