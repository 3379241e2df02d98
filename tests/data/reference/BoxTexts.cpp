// Boxes as the reference's check reads them: only the first is given a message text in the code.
void Boxes()
{
    app->Services().ShowMessageBox(
        QStringLiteral("上書きになるファイルが存在します。\n実行してもよろしいですか？"), QStringLiteral("ZWT"), kYesNo);
    CMessageAlert(nullptr, 1061, 1060, MessageType::kInformation, files.join(QStringLiteral("\r\n")));
    CMessageAlert(nullptr, 9705, 9704, MessageType::kError, process > 0 ? QString::number(process) : QStringLiteral("不明"));
    CMessageAlert(nullptr, QStringLiteral("(注)"), QStringLiteral("ZWT 確認"), MessageType::kError);
    ZWT_LOG(1, QStringLiteral("収集先のフォルダが重なるため、収集できません。"));
}
