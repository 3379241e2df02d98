#pragma once
// The style sheet document. (Placeholder until the style sheet file is built.)
#include <QString>

class CKSX {
public:
    enum OpenResult { kOpened = 0, kFailed = 1, kCancelled = 2 };
    explicit CKSX(const QString& path = QString());
    virtual ~CKSX();
    int Open();
    int Save(const QString& path);
    QString GetPathName() const { return m_strPathName; }

private:
    QString m_strPathName;
};
