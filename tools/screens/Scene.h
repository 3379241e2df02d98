#pragma once
// A scene of the screens tool: something to show and photograph besides the tree's views.
// A scene file registers its scenes with a static CSceneRegistration:
//     static CSceneRegistration reg({"CD621_Dialog", "dialog", [](CSceneContext& c) { ... }});
// The function returns the widget to photograph (shown, owned by the caller) or null on failure;
// a dialog is named after its class and photographed as "<class>.png", anything else as
// "<kind>-<name>.png".
#include <QList>
#include <QString>
#include <functional>

class CMainFrame;
class CZWTApp;
class QWidget;

struct CSceneContext {
    CZWTApp* app = nullptr;
    CMainFrame* frame = nullptr;
    QString job; // the example style sheet that is open
};

struct CScene {
    QString name;
    QString kind; // "dialog" or a word of the scene file's choice
    std::function<QWidget*(CSceneContext&)> make;
};

// Lets the window catch up for `ms` milliseconds: events, paints and deferred deletes.
void SettleEvents(int ms);

class CSceneRegistration {
public:
    explicit CSceneRegistration(CScene scene);
    static QList<CScene>& All();
};
