/*
 * Supplies the title and fixed text explaining the file settings, which the constructor hands to
 * CExplanationView.
 */
#include "views/V10_FormView.h"

CV10_FormView::CV10_FormView(const SFormViewContext& context, QWidget* parent)
    : CExplanationView(EFormView::V10, context, QStringLiteral("ファイルフォルダ"), Lines(), parent)
{
}

QStringList CV10_FormView::Lines()
{
    // The empty entries separate the numbered topics and count as lines, so keep one between two
    // topics when adding text.
    return {
        QStringLiteral("KSX作成で使用するファイルを指定します。"),
        QString(),
        QStringLiteral("１）入力ファイル"),
        QStringLiteral("オリジナルのＤＢを指定します。"),
        QStringLiteral("EXCELファイル、各種データベースから出力されたカンマやタブその他の区切りデータ。"),
        QString(),
        QStringLiteral("２）サンプル作成"),
        QStringLiteral("（１）オリジナルＤＢから特徴的なデータを抽出し、サンプルＤＢを作成します。"),
        QStringLiteral("（２）サンプルＤＢからサンプル文書用のテキストを作成します。"),
        QStringLiteral("（３）その後、PT-K7が起動され、サンプル文書を作成していただきます。"),
        QString(),
        QStringLiteral("３）スタイル文自動生成"),
        QStringLiteral("サンプル文書からスタイル文を自動生成します。"),
    };
}
