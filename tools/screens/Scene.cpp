#include "tools/screens/Scene.h"

CSceneRegistration::CSceneRegistration(CScene scene) { All().append(std::move(scene)); }

QList<CScene>& CSceneRegistration::All()
{
    static QList<CScene> scenes;
    return scenes;
}
