/*
 * Holds the scenes other files register and runs the event loop for a set time.
 */
#include "tools/screens/Scene.h"

#include <QApplication>
#include <QElapsedTimer>

void SettleEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

CSceneRegistration::CSceneRegistration(CScene scene) { All().append(std::move(scene)); }

QList<CScene>& CSceneRegistration::All()
{
    // Built on first use, so static registrations elsewhere can append in whatever order they are
    // initialised.
    static QList<CScene> scenes;
    return scenes;
}
