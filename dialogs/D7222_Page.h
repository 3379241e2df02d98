#pragma once
// "名称ルール": the suffix of processed column names (one character) and of copied statements.
#include <QWidget>
#include <memory>

namespace Ui {
class D7222_Page;
}

class CD7222_Page : public QWidget {
    Q_OBJECT
public:
    CD7222_Page(const QString& newNameSuffix, const QString& copySuffix, QWidget* parent = nullptr);
    ~CD7222_Page() override;
    QString NewNameSuffix() const { return m_strNewName; }
    QString CopySuffix() const { return m_strCopy; }

signals:
    void Changed();

private:
    std::unique_ptr<Ui::D7222_Page> m_ui;
    QString m_strNewName;
    QString m_strCopy;
};
