/*
 * Supplies the title and fixed text of the column processing page; the base view receives both
 * through its constructor.
 */
#include "views/V20_FormView.h"

// Lines() has to be static, since it is called before the base class exists.
CV20_FormView::CV20_FormView(const SFormViewContext& context, QWidget* parent)
    : CExplanationView(EFormView::V20, context, QStringLiteral("列データ加工"), Lines(), parent)
{
}

QStringList CV20_FormView::Lines()
{
    return {
        QStringLiteral("データベースのフィールド（列）データを加工し、加工状況をテストします。"),
        QString(),
        QStringLiteral("１）処理内容一覧"),
        QStringLiteral("（１）フィールド（列）毎の設定状況を一覧表示します。"),
        QStringLiteral("（２）詳細設定や新規設定を行います。"),
        QStringLiteral("（３）他の列の設定内容をコピー・ペーストで流用します。"),
        QString(),
        QStringLiteral("２）全列テスト"),
        QStringLiteral("加工設定した全フィールド（列）をテストし、加工前後のデータを一覧表示します。"),
    };
}
