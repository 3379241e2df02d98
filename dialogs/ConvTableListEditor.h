#pragma once
// The list of conversion tables that a processed column or a sort key runs its text through,
// shown in a five-column grid (No, テーブル名, 内　容, 形　式, フォルダ) with six buttons: 上へ, 下へ,
// 削除, 追加 (a table file), RDB対応 (an RDB-format table) and エディット (open the file).
// It drives the controls of the form that holds them and owns the entries, in processing order.
//
// 追加 reads the chosen file through a working copy of this process (the chosen file is never
// written or deleted), settles its encoding (message 190 when the file says otherwise), and
// loads the table into the document's cache before the entry is inserted after the selected row
// (appended when none is). A table that fails to load is not added; what a load leaves in the
// cache stays there, also when the dialog is cancelled. Double-clicking an RDB row edits it.
// The grid's column widths are kept for the rest of the program's run.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CGridCtrl;
class CKSX;
class CM030100_ConvTableFile;
class QPushButton;
class QWidget;

class CConvTableListEditor : public QObject {
    Q_OBJECT
public:
    struct Controls {
        CGridCtrl* grid;
        QPushButton* up;
        QPushButton* down;
        QPushButton* remove;
        QPushButton* add;
        QPushButton* rdb;
        QPushButton* edit;
    };
    using Entries = std::vector<std::unique_ptr<CM030100_ConvTableFile>>;
    // Makes an empty entry of the owner's kind (the owner the new entries belong to).
    using Factory = std::function<std::unique_ptr<CM030100_ConvTableFile>()>;
    using Opener = std::function<int(const QString& path)>;

    CConvTableListEditor(const Controls& controls, Factory factory, const CKSX* document, QWidget* dialogParent);
    ~CConvTableListEditor() override;

    void SetEntries(Entries entries);
    const Entries& GetEntries() const { return m_aEntries; }
    Entries TakeEntries();

    // Builds the grid from the entries; the widths are those kept from an earlier use, else the
    // defaults for the grid's width once it is shown.
    void FillGrid();
    void UpdateButtons();
    // Keeps the grid's widths for later uses (only once the grid was shown).
    void SaveColumnWidths();

    void OnAdd();
    void OnRdb();
    void OnEdit();
    void OnDelete();
    void OnMove(int step);
    void OnDblClick(int row);

    // Tests: what opens a table file (the desktop's program by default); 0 when opened.
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    // The folder under the system table folder where 追加 starts ("ソート用" for sort keys).
    void SetAddSubFolder(const QString& folder) { m_strAddSubFolder = folder; }
    // The file dialog's filter for 追加, alike for processed columns and sort keys: the table
    // files a user has, .rep and the text tables (.txt) the guide and the installation ship.
    static QString TableFilter();
    static void ForgetColumnWidths();

private:
    int PrepareEntry(CM030100_ConvTableFile& entry) const;
    void InsertEntry(std::unique_ptr<CM030100_ConvTableFile> entry);
    void ShowEntry(int row, const CM030100_ConvTableFile& entry);
    void Renumber();
    QList<int> SelectedRows() const;
    void SelectOnly(int row);

    Controls m_c;
    Factory m_factory;
    const CKSX* m_pDocument;
    QWidget* m_pDialogParent;
    Entries m_aEntries;
    Opener m_opener;
    QString m_strAddSubFolder;
};
