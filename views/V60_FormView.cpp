/*
 * Gives the explanation view its title and its fixed text on the test run and the batch run.
 */
#include "views/V60_FormView.h"

CV60_FormView::CV60_FormView(const SFormViewContext& context, QWidget* parent)
    : CExplanationView(EFormView::V60, context, QStringLiteral("実行"), Lines(), parent)
{
}

// Static, because the constructor passes the result to the base class before this object is built.
// An empty string makes a blank line between the sections.
QStringList CV60_FormView::Lines()
{
    return {
        QStringLiteral("テスト実行と、本番用の一括実行があります。"),
        QString(),
        QStringLiteral("１）テスト実行"),
        QStringLiteral("オリジナルＤＢやサンプルＤＢの１部を使用し、これまで設定したＫＳＸでテスト実行します。"),
        QStringLiteral("実行結果後は、組版ソフトが起動され、結果がプレビュー表示されます。"),
        QString(),
        QStringLiteral("２）一括実行"),
        QStringLiteral("設定したＫＳＸで組版用タグ付きテキストおよび組版文書を一括作成します。"),
        QStringLiteral("テスト実行のようにプレビュー表示はされません。"),
    };
}
