#pragma once
// A read-only path box, drawn as one (on the window's colour). It keeps the full path it was given
// and shows it shortened in the middle
// ("/home/…/file.txt") when it does not fit; a box without a control id (object name "c" and a
// number) shows the full path.
#include <QLineEdit>

class CEditFName : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditFName(QWidget* parent = nullptr);
    void SetPathName(const QString& path);
    QString GetPathName() const { return m_strPathName; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPath();
    bool HasControlId() const;
    QString m_strPathName;
};
