#pragma once
// The example job of examples/ as scripts/demo writes it: the style sheet with this checkout's
// paths and the test installation's folder filled in, in the form the program reads.
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QString>

namespace examplejob {

inline const QString kExamples = QStringLiteral(ZWT_SOURCE_DIR "/examples");

// Writes usr/work/catalogue.ksx into the installation `home`; returns its path.
inline QString WriteStyleSheet(const CTestHome& home)
{
    QFile in(kExamples + "/catalogue.ksx.in");
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString homePath = home.Path();
    homePath.chop(1);
    const QString text = QString::fromUtf8(in.readAll()).replace("@EXAMPLES@", kExamples).replace("@ZWT_HOME@", homePath);
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString path = home.FilePath("usr/work/catalogue.ksx");
    return WriteAllBytes(path, bytes) ? path : QString();
}

} // namespace examplejob
