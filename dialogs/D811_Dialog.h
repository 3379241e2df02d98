#pragma once
// "ZWT:セクション名選択": the section names of a layout document, in document order, the first
// selected. The dialog reads them itself from an instance of the layout application that it
// starts for the purpose (one attempt) and always ends again. An instance that is already
// running (however slow it answers) is never used, and none is started beside it: the reading
// then fails. Any failed reading leaves the list empty and
// disabled, OK disabled, and shows no message, so the user can only cancel.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui {
class D811_Dialog;
}

class CD811_Dialog : public QDialog {
    Q_OBJECT
public:
    CD811_Dialog(QWidget* parent, const QString& docPath);
    ~CD811_Dialog() override;

    // The chosen section after OK.
    QString GetSection() const { return m_strSection; }
    // The section names of a document through the automation calls; false on any failure
    // (`names` then holds what was read before it).
    static bool ReadSectionNames(const QString& docPath, QStringList& names);

private:
    void OnSelectionChanged();

    std::unique_ptr<Ui::D811_Dialog> m_ui;
    QString m_strDocPath;
    QString m_strSection;
};
