/*
 * Supplies a fixed title and text to CExplanationView, which is given them once at construction;
 * the empty strings set the introduction and the two numbered topics apart.
 */
#include "views/V30_FormView.h"

CV30_FormView::CV30_FormView(const SFormViewContext& context, QWidget* parent)
    : CExplanationView(EFormView::V30, context, QStringLiteral("レコードフォルダ"), Lines(), parent)
{
}

QStringList CV30_FormView::Lines()
{
    return {
        QStringLiteral("データベースのレコード（行）整理を行います。"),
        QString(),
        QStringLiteral("１）行抽出"),
        QStringLiteral("データベースから、不要な行を無視し、必要な行のみを取り込みます。"),
        QString(),
        QStringLiteral("２）ソート"),
        QStringLiteral("ソートキーを指定し、指定順序（例．数字/英字/五十音順/画数順/ユーザ指定順）で、並び替えます。"),
        QStringLiteral("一般的な英数字や五十音順だけでなく、画数順で並び替えができます。（２万字超の画数辞書搭載）"),
    };
}
