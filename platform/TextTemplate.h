#pragma once
// Fills templates from settings and the string table. Every template is filled in one pass,
// so a value that itself contains a placeholder text stays as it is; nothing goes through printf.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace TextTemplate {
// Replaces each "%s" in turn with the next argument; surplus places become empty.
QString FillS(const QString& tpl, const QStringList& args);
// Replaces each "%d" or "%0Nd" with the number (zero-padded to N digits).
QString FillD(const QString& tpl, long long number);
// Replaces every occurrence of each token with its value, scanning the text once.
QString ReplaceTokens(const QString& text, const QList<QPair<QString, QString>>& tokens);
} // namespace TextTemplate
