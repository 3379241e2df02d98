/*
 * Builds a heading and one text from a list of lines at construction, then answers a copy command
 * from the text edit.
 */
#include "views/ExplanationView.h"

#include "core/TextUtility.h"

#include "ui_ExplanationView.h"

CExplanationView::CExplanationView(EFormView kind, const SFormViewContext& context, const QString& heading,
                                   const QStringList& lines, QWidget* parent)
    : CFormViewBase(kind, context, parent), m_ui(std::make_unique<Ui::ExplanationView>())
{
    m_ui->setupUi(this);
    m_ui->c1126->setText(heading);
    for (const QString& line : lines)
        m_strText += line + QStringLiteral("\r\n");
    m_ui->c1286->setPlainText(ReplaceLineBreaks(m_strText, QStringLiteral("\n")));
}

// Defined here because the unique_ptr can delete Ui::ExplanationView only where that type is
// complete.
CExplanationView::~CExplanationView() = default;

void CExplanationView::OnCommand(int id)
{
    if (id == 57634 && m_ui->c1286->hasFocus())
        m_ui->c1286->copy();
}
