#pragma once
// The single-column test pane of the sample database: one button per sample record. A button
// stores its record (0 minimum, 1 average, 2 maximum) and the owner's choice in the test
// settings, then runs the owner's test.
#include <QWidget>
#include <memory>

namespace Ui {
class D2101_Dialog;
}
class CM0403_TestOneField;
class CTestOneFieldOwner;

class CD2101_Dialog : public QWidget {
    Q_OBJECT
public:
    CD2101_Dialog(CTestOneFieldOwner& owner, CM0403_TestOneField& settings, QWidget* parent = nullptr);
    ~CD2101_Dialog() override;

    short GetSampleRecord() const { return m_nSampleRecord; }

private:
    void OnSample(short code, const QString& label, QWidget* button);

    std::unique_ptr<Ui::D2101_Dialog> m_ui;
    CTestOneFieldOwner& m_owner;
    CM0403_TestOneField& m_settings;
    short m_nSampleRecord;
};
