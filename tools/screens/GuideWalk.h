#pragma once
// The user's guide's walk through a new job, played in the real main window as an operator does
// it: from an empty style sheet, the input file, the processed column 価格表示 (its four pages, the
// compound list's ＞追加＞, the price table, the suffix 円), a condition 高額商品 (価格 の数字が
// 3000 以上) with the statement under it written through the column-name palette, the test run
// (refused while the new style sheet's sample boxes are on, then on the input's records), the
// batch run's tagged text and the save. Buttons are clicked, texts typed as keys, dialogs answered through the
// dialog runner; each step the guide shows is photographed ("walk-NN-<step>.png").
#include <QString>
#include <QStringList>

class CMainFrame;
class QWidget;

class CGuideWalk {
public:
    struct Paths {
        QString input;     // the example's products_sjis.csv
        QString table;     // the example's tables/価格.txt
        QString styleSheet; // where the job is saved
        QString text;      // the batch run's tagged text
    };

    CGuideWalk(CMainFrame& frame, Paths paths, QString out) : m_frame(frame), m_paths(std::move(paths)), m_out(std::move(out)) {}

    // Plays every step; the number of failures (each one is written to standard error).
    int Run();
    // Lines for index.txt: file, step, class photographed.
    const QStringList& Index() const { return m_index; }

private:
    int Fail(const QString& what);
    bool Shoot(QWidget& widget, const QString& step);
    bool ShootWindow(const QString& step); // the main window with the palette where it floats
    bool Show(const QString& label);
    bool ApplyShown(QWidget& view, const char* applyButton, const QString& name);

    int InputFile();
    int ProcessedColumn();
    int Condition();
    int Statement();
    int TestRun();
    int BatchRun();
    int Save();

    CMainFrame& m_frame;
    Paths m_paths;
    QString m_out;
    QStringList m_index;
    int m_nShot = 0;
    int m_nFailures = 0;
};
