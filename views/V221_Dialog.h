#pragma once
// The all-column test view's sample-record pane: each button stores its sample record
// (0 minimum, 1 average, 2 maximum) in the test settings and runs the view's test.
#include <QWidget>
#include <memory>

namespace Ui {
class V221_Dialog;
}
class CV22_FormView;

class CV221_Dialog : public QWidget {
    Q_OBJECT
public:
    explicit CV221_Dialog(CV22_FormView& view, QWidget* parent = nullptr);
    ~CV221_Dialog() override;

    short GetSampleRecord() const { return m_nSampleRecord; }

private:
    void OnSample(short code, const QString& label, QWidget* button);

    std::unique_ptr<Ui::V221_Dialog> m_ui;
    CV22_FormView& m_view;
    short m_nSampleRecord;
};
