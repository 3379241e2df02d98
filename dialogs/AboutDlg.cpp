/*
 * Paints the whole box by hand, a vertical gradient with the title and the version text on top,
 * and closes it on Enter, as this class creates no child widgets of its own.
 */
#include "dialogs/AboutDlg.h"

#include <QKeyEvent>
#include <QPainter>

CAboutDlg::CAboutDlg(const QString& version, QWidget* parent) : QDialog(parent), m_strVersion(version)
{
    setWindowTitle(QStringLiteral("バージョン情報 ZWT"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is fixed because paintEvent places its text at absolute pixel positions.
    setFixedSize(478, 275);
}

QString CAboutDlg::VersionText() const { return QStringLiteral("Version %1").arg(m_strVersion); }

void CAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
    background.setColorAt(1, QColor(0xC8, 0xD2, 0xE4));
    painter.fillRect(rect(), background);
    QFont title = font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QPoint(40, 56), QStringLiteral("ZWT"));
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    // The point is the text's baseline, so the 12-pixel font size is added to a top of 62, giving
    // y = 74.
    painter.drawText(QPoint(144, 62 + 12), VersionText());
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape close the box, as its hidden default button would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
