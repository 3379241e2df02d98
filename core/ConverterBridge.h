#pragma once
// Characters of tagged text: counting and cutting by character positions without ever splitting a
// tag or a character. A character is what the user sees as one (CGraphemes: a base with its
// variation selectors, modifiers and combining marks; a surrogate pair), as character-set
// conditions see it; a tag "<...>" is one item, and a mark after a tag is a character of its own.
#include <QString>
#include <QStringView>
#include <vector>

// The number of items of the text. With "WORD_COUNT" "COMMAND_INCLUDE" 1 (the default, also when no
// application is installed) a tag counts as one item; with any other value tags are not counted.
int CountCharacters(const QString& text);
int CountCharacters(QStringView text, bool includeTags);

// The text of items start .. start + count - 1, tags included as whole items. A start beyond the end
// gives an empty text; a count beyond the end stops at the last item.
QString MidCharacters(const QString& text, int start, int count);

// For each position 0 .. size of the text, whether it lies inside a character (between a base and
// its marks, or between the halves of a surrogate pair): a search for whole characters neither
// begins nor ends there. Positions inside a tag do not count: a tag is no character.
std::vector<bool> InsideCharacters(QStringView text);
