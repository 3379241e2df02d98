/*
 * Keeps two suffixes in members that follow their edit boxes at every change of text. Each member
 * is set before Changed goes out, because the options dialog reads the values back at that signal
 * to decide whether OK is enabled.
 */
#include "dialogs/D7222_Page.h"

#include "ui_D7222_Page.h"

CD7222_Page::CD7222_Page(const QString& newNameSuffix, const QString& copySuffix, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D7222_Page>()), m_strNewName(newNameSuffix), m_strCopy(copySuffix)
{
    m_ui->setupUi(this);
    m_ui->c1266->setText(m_strNewName);
    m_ui->c1267->setText(m_strCopy);
    m_strNewName = m_ui->c1266->text(); // what the one-character box holds
    connect(m_ui->c1266, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_strNewName = text;
        emit Changed();
    });
    connect(m_ui->c1267, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_strCopy = text;
        emit Changed();
    });
}

CD7222_Page::~CD7222_Page() = default;
