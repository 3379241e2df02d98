#pragma once
// Cuts a column's joined text into its values as the text comes, in pieces of any size, exactly
// as the whole text would be cut: "\r\r" ends a value, a CR before a LF stays, any other CR goes.
#include <QString>
#include <QStringView>

#include <functional>

class CJoinedTextCutter {
public:
    // `value` gets each value as soon as it is complete (a view valid during the call).
    explicit CJoinedTextCutter(std::function<void(QStringView)> value);

    void Take(QStringView text);
    // The last value; a CR at the very end goes.
    void Finish();

private:
    void End();

    std::function<void(QStringView)> m_value;
    QString m_current;
    bool m_bCR = false; // the text so far ends with a CR whose meaning the next character decides
};
