#pragma once
// The body of the six explanation views: a heading and a fixed, read-only text. They hold
// nothing of the document, are never modified and never ask before the frame leaves them.
// Copy (57634) copies the edit's selection, and only while the edit has the keyboard focus.
#include "views/FormViewBase.h"

#include <QStringList>
#include <memory>

namespace Ui {
class ExplanationView;
}

class CExplanationView : public CFormViewBase {
    Q_OBJECT
public:
    CExplanationView(EFormView kind, const SFormViewContext& context, const QString& heading, const QStringList& lines,
                     QWidget* parent = nullptr);
    ~CExplanationView() override;

    // The text as composed: every line ended by CR LF.
    QString Text() const { return m_strText; }

    bool HandlesCommand(int id) const override { return id == 57634; }
    void OnCommand(int id) override;

private:
    std::unique_ptr<Ui::ExplanationView> m_ui;
    QString m_strText;
};
