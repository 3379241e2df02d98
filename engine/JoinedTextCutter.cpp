/*
 * Collects the pieces given to Take and hands out each finished value, holding a CR back in m_bCR
 * across calls, so a piece may end anywhere. Finish must follow the last piece, because the last
 * value comes out only there.
 */
#include "engine/JoinedTextCutter.h"

#include <utility>

CJoinedTextCutter::CJoinedTextCutter(std::function<void(QStringView)> value) : m_value(std::move(value)) {}

void CJoinedTextCutter::Take(QStringView text)
{
    qsizetype from = 0; // the first character not yet added to the value
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (m_bCR) {
            m_bCR = false;
            if (text[i] == u'\n') {
                // Only the held CR is added here; the LF is still in the range that begins at
                // `from` and follows with it.
                m_current += u'\r';
            } else if (text[i] == u'\r') {
                // The hold is already cleared, so a third CR starts a new one: "a\r\r\rb" gives
                // "a" and then "b".
                End();
                from = i + 1;
                continue;
            }
        }
        if (text[i] == u'\r') {
            m_current += text.mid(from, i - from);
            m_bCR = true;
            from = i + 1;
        }
    }
    m_current += text.mid(from);
}

void CJoinedTextCutter::Finish()
{
    m_bCR = false;
    End();
}

void CJoinedTextCutter::End()
{
    m_value(m_current);
    m_current.resize(0); // keeps its room for the next value
}
