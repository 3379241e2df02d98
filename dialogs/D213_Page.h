#pragma once
// "変換テーブル": the conversion tables of a processed column, in the order they are applied,
// edited with the conversion-table list editor. New entries belong to the page's element.
#include "dialogs/ConvTableListEditor.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace Ui {
class D213_Page;
}
class CKSX;
class CM040203_ConversionTable;
class CM04020301_File;

class CD213_Page : public QWidget {
    Q_OBJECT
public:
    // `owner` is the element new entries belong to (it reaches the document's table cache).
    CD213_Page(const CKSX* document, CM040203_ConversionTable* owner, QWidget* parent = nullptr);
    ~CD213_Page() override;

    // The entries become the given tables (the page owns them from now on).
    void SetFromElement(std::vector<std::unique_ptr<CM04020301_File>> files);
    const CConvTableListEditor::Entries& GetEntries() const { return m_pEditor->GetEntries(); }
    std::vector<std::unique_ptr<CM04020301_File>> TakeFiles();
    void SaveColumnWidths() { m_pEditor->SaveColumnWidths(); }
    CConvTableListEditor& Editor() { return *m_pEditor; }

private:
    std::unique_ptr<Ui::D213_Page> m_ui;
    CConvTableListEditor* m_pEditor; // a child of the page
};
