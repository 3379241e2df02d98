#include "views/Icons.h"

// The resources live in a static library: make sure they are registered before first use.
static void RegisterIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace Icons {
QIcon Tree(int index)
{
    RegisterIconResources();
    const QString path = QStringLiteral(":/icons/tree/%1.svg").arg(index, 2, 10, QLatin1Char('0'));
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon Toolbar(int index)
{
    RegisterIconResources();
    return QIcon(QStringLiteral(":/icons/toolbar/%1.svg").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon Application()
{
    RegisterIconResources();
    return QIcon(QStringLiteral(":/icons/zwt.svg"));
}
} // namespace Icons
