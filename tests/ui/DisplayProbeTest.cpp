#include "views/DisplayProbe.h"

#include "tests/support/TestEnv.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Which display settings let a window appear, and what the probe leaves in the environment. A
// listening socket stands in for a Wayland compositor; a display number without a server and a
// socket path nobody listens on stand for displays that are gone.
TEST(DisplayProbe, OnlyADisplayThatAnswersAndCountsIsADisplay)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QLocalServer compositor;
    ASSERT_TRUE(compositor.listen(runtime.filePath("wayland-live")));
    const QByteArray live = "wayland-live", gone = "wayland-gone";
    const QByteArray liveAbsolute = runtime.filePath("wayland-live").toUtf8();
    const QByteArray deadX = UnservedX11Display().toUtf8();
    const struct {
        QByteArray x11, wayland, platform;
        bool display;
        QByteArray platformAfter; // QT_QPA_PLATFORM afterwards
    } cases[] = {
        {deadX, "", "", false, ""},
        {"", gone, "", false, ""},
        {deadX, gone, "", false, ""},
        {"", live, "", true, ""},
        {"", liveAbsolute, "", true, ""},
        {deadX, live, "", true, "wayland"}, // pointed at the display that answers
        {"", live, "wayland", true, "wayland"},
        {"", live, "wayland-egl", true, "wayland-egl"},
        {"", live, "xcb;wayland", true, "xcb;wayland"},
        {deadX, live, "xcb", false, "xcb"},
        {"", live, "offscreen", false, "offscreen"},
        {"", live, "minimal", false, "minimal"},
        {"", "", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.x11 + " | " + c.wayland + " | " + c.platform).toStdString());
        ScopedEnv env;
        env.Set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        env.Set("DISPLAY", c.x11);
        env.Set("WAYLAND_DISPLAY", c.wayland);
        env.Set("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(CDisplayProbe::Settle(), c.display);
        // A variable naming a display that is gone is removed; one that answers stays.
        EXPECT_EQ(qgetenv("DISPLAY"), QByteArray());
        EXPECT_EQ(qgetenv("WAYLAND_DISPLAY"), c.wayland == gone ? QByteArray() : c.wayland);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.platformAfter);
    }
}
