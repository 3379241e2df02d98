/*
 * Shows a fixed explanation of style processing: the constructor hands its title and the text from
 * Lines() to the base view, and nothing here reads or changes the document.
 */
#include "views/V50_FormView.h"

CV50_FormView::CV50_FormView(const SFormViewContext& context, QWidget* parent)
    : CExplanationView(EFormView::V50, context, QStringLiteral("スタイル処理"), Lines(), parent)
{
}

QStringList CV50_FormView::Lines()
{
    // Empty strings give the blank lines between the sections.
    return {
        QStringLiteral("分岐処理・条件文・スタイル文を組合せて、一括生成の流れを作成します。"),
        QStringLiteral("複雑な条件設定を、ビジュアルに指定できます。"),
        QString(),
        QStringLiteral("１）スタイル文"),
        QStringLiteral("組版タグ付きテキストのベースとなる書式を設定します。"),
        QStringLiteral("データベースのフィールド名やその加工データ名、および組版用タグなどで構成されます。"),
        QString(),
        QStringLiteral("２）条件文"),
        QStringLiteral("スタイル文を生成する条件を指定します。"),
        QStringLiteral("「データベース、その加工データ、前後のレコードデータの変化」などから比較します。"),
        QString(),
        QStringLiteral("３）分岐処理"),
        QStringLiteral("類似した「条件とスタイル」が連続し、そのいずれかを処理させる場合に使用します。"),
    };
}
