#pragma once
// Characters of tagged text: counting and cutting by character positions without ever splitting a
// tag. A character is a code point (a surrogate pair is one); a tag "<...>" is one item.
#include <QString>
#include <QStringView>

// The number of items of the text. With "WORD_COUNT" "COMMAND_INCLUDE" 1 (the default, also when no
// application is installed) a tag counts as one item; with any other value tags are not counted.
int CountCharacters(const QString& text);
int CountCharacters(QStringView text, bool includeTags);

// The text of items start .. start + count - 1, tags included as whole items. A start beyond the end
// gives an empty text; a count beyond the end stops at the last item.
QString MidCharacters(const QString& text, int start, int count);
