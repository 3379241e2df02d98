#pragma once
// The single-column test pane of the original database: a record number (1-based over all
// input files) with テスト, first, previous, next and last. Typing stores the number and runs
// nothing; the buttons are enabled only for a number from 1 to the total.
#include "dialogs/RecordNavigator.h"

#include <QWidget>
#include <memory>

namespace Ui {
class D2102_Dialog;
}
class CM0101_OrgDB;
class CM0403_TestOneField;
class CTestOneFieldOwner;

class CD2102_Dialog : public QWidget {
    Q_OBJECT
public:
    CD2102_Dialog(CTestOneFieldOwner& owner, CM0403_TestOneField& settings, const CM0101_OrgDB& orgDB,
                  QWidget* parent = nullptr);
    ~CD2102_Dialog() override;

    int GetRecordNo() const { return m_navigator.Number(); }
    int GetTotal() const { return m_navigator.Total(); }

private:
    void OnRecordNoChange(const QString& text);
    // Moves with `move` (null for テスト), shows the number and runs the test.
    void OnButton(void (CRecordNavigator::*move)(), QWidget* button);
    void UpdateButtons();

    std::unique_ptr<Ui::D2102_Dialog> m_ui;
    CTestOneFieldOwner& m_owner;
    CM0403_TestOneField& m_settings;
    CRecordNavigator m_navigator;
};
