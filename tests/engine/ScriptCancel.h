#pragma once
// A cancel while a script table runs: a table line that notes its process id in a file and then
// loops, and quiet headless services whose progress windows report a cancel at the first pump
// after that file appeared.
#include "core/HeadlessServices.h"
#include "core/ProgressWindow.h"
#include "tests/support/TestEnv.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

// A "pl形式" table line that notes its process in `started` (the file appears whole) and never ends.
inline QString LoopingScriptLine(const QString& started)
{
    return QStringLiteral("open(my $f, '>', '%1.new') or die; print $f $$; close $f; rename('%1.new', '%1'); 1 while 1;")
        .arg(started);
}

// A table file of that one line.
inline bool WriteLoopingScriptTable(const QString& path, const QString& started)
{
    return WriteAllBytes(path, (QStringLiteral("#タイトル：止まらない\n#logic=\"pl\"\n") + LoopingScriptLine(started) + u'\n').toUtf8());
}

class CCancelOnceStarted : public CHeadlessServices {
public:
    CCancelOnceStarted() { SetQuiet(true); }

    QString LoopingLine() const { return LoopingScriptLine(Marker()); }
    bool Started() const { return QFileInfo::exists(Marker()); }
    // The script's process, 0 while it has not started.
    qint64 ScriptProcess() const { return ReadAllBytes(Marker()).toLongLong(); }

    std::unique_ptr<CProgressWindow> CreateProgress(const QString& title, const QString& text, int lower, int upper,
                                                    int step) override
    {
        ++m_nWindows;
        return std::make_unique<Window>(*this, title, text, lower, upper, step);
    }
    int Windows() const { return m_nWindows; }

private:
    class Window : public CProgressWindow {
    public:
        Window(const CCancelOnceStarted& owner, const QString& title, const QString& text, int lower, int upper, int step)
            : CProgressWindow(title, text, lower, upper, step), m_owner(owner)
        {
        }
        void Pump() override
        {
            if (m_owner.Started())
                Cancel();
        }

    private:
        const CCancelOnceStarted& m_owner;
    };

    QString Marker() const { return m_dir.filePath(QStringLiteral("started")); }

    QTemporaryDir m_dir;
    int m_nWindows = 0;
};
