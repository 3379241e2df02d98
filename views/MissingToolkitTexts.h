#pragma once
// The few toolkit texts that Qt's shipped Japanese translation lacks: the type column of every
// file dialog ("Folder", "Drive", "Shortcut", "Unknown" of QAbstractFileIconProvider). Installed
// after Qt's translation, so it is asked first; every other text it leaves to Qt's.
#include <QTranslator>

class CMissingToolkitTexts : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
