/*
 * Supplies the title and text of the root's explanation page. The constructor passes both to
 * CExplanationView together with the view's id and the caller's context; nothing here reads the
 * document or keeps state.
 */
#include "views/V00_FormView.h"

// Lines() runs before the base class is constructed, which is allowed because it is static and
// uses no member.
CV00_FormView::CV00_FormView(const SFormViewContext& context, QWidget* parent)
    : CExplanationView(EFormView::V00, context, QStringLiteral("KSX(ケルバラン形式スタイルシート)"), Lines(), parent)
{
}

QStringList CV00_FormView::Lines()
{
    // Entries are in reading order. An empty QString is an entry of its own and leaves a gap
    // before the next heading.
    return {
        QStringLiteral("●ＺＷＴ（データベース組版テキスト生成ツール）とは"),
        QStringLiteral("データベースから組版用タグ付きテキストを一括生成するソフトで、"),
        QStringLiteral("一括生成のための準備作業と実行処理の２つに分かれています。"),
        QString(),
        QStringLiteral("●ＫＳＸ（ケルバラン形式スタイルシート）とは"),
        QStringLiteral("・一括生成に必要な条件や値を記憶しているデータで、拡張子(*.ksx)の名称でファイル保存されます。"),
        QStringLiteral("・準備作業ではＫＳＸを作成し、実行処理ではＫＳＸを参照して組版用タグ付きテキストを生成します。"),
        QString(),
        QStringLiteral("●機能概要"),
        QStringLiteral("１）ファイルの設定："),
        QStringLiteral("入力するデータベースファイルの指定や、ＫＳＸ作成を支援するサンプル作成を行います。"),
        QString(),
        QStringLiteral("２）レコード整理の設定："),
        QStringLiteral("データベースの中から必要なレコード(行)を抽出したり、"),
        QStringLiteral("英数字や五十音だけでなく、画数順で並び替えができます。（２万字超の画数辞書搭載）"),
        QString(),
        QStringLiteral("３）列データ加工の設定："),
        QStringLiteral("ＤＢデータの前後に文字を付加したり、データ変換をします。"),
        QStringLiteral("例えば、ＤＢデータ中の１桁数字を全角数字に、２桁以上を半角で３桁カンマに変換します。"),
        QString(),
        QStringLiteral("４）スタイル処理の設定："),
        QStringLiteral("分岐処理・条件文・スタイル文を組合せて、一括生成の流れを作成します。"),
        QStringLiteral("複雑な条件設定を、ビジュアルに操作できます。"),
        QString(),
        QStringLiteral("５）実行処理："),
        QStringLiteral("テスト実行と一括実行があり、テスト実行では組版結果のプレビューが表示されます。"),
    };
}
