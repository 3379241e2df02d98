#pragma once
// A text as CGraphemes::Composed gives it, with the way back: which stretch of the text as read
// each place of the composed text stands for. A lookup sees the composed text, so that a table
// entry matches a canonically equal value (が, and か with U+3099), while what it did not replace
// is written as read.
#include "platform/Graphemes.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

class CComposedText {
public:
    // `text` must outlive this.
    explicit CComposedText(QStringView text);
    CComposedText(const CComposedText&) = delete; // the composed text may lie in its own buffer
    CComposedText& operator=(const CComposedText&) = delete;

    // Whether `text` is composed as it stands from `from` on, by a look at each unit: kana, kanji,
    // Latin letters, and pairs that compose with nothing (a selector, an emoji); where the unit
    // before `from` composes with nothing after it, so is the whole text.
    static bool IsAsItStands(QStringView text, qsizetype from = 0)
    {
        const auto first = std::find_if(text.begin() + from, text.end(), [](QChar c) { return !CGraphemes::IsComposedUnit(c.unicode()); });
        return first == text.end() || StandsFrom(text, first - text.begin());
    }

    QStringView Text() const { return m_composed; }
    // Whether the text was composed as it stands (then every place is its own).
    bool IsAsRead() const { return m_changes.empty(); }
    // The place of the text as read that place `pos` of the composed text is; -1 inside what
    // composition made of several code points (the ガ of カ with U+3099).
    qsizetype ReadAt(qsizetype pos) const;
    // The text as read for the composed text's [from, to), both places ReadAt finds.
    QStringView Read(qsizetype from, qsizetype to) const { return m_text.sliced(ReadAt(from), ReadAt(to) - ReadAt(from)); }
    // A conversion's result of the composed text with every stretch it kept of that text as read:
    // what composition changed (the ガ of カ with U+3099) goes back as read where the result kept it,
    // as whole characters, inside a stretch both texts share; the rest stays as the conversion gave
    // it. The shared stretches are found in one walk of both texts (their common ends, then, at each
    // change, the nearest place where they agree again; a result of one length with the text, as a
    // conversion character by character gives, place by place), so the cost grows with the value's
    // length, not with the number of changes. Whatever it finds, the result is canonically equal to
    // `result`.
    QString Restored(QStringView result) const;

private:
    // IsAsItStands from a unit that is not composed as it stands alone: the rest is where it holds
    // only such units and pairs that compose with nothing.
    static bool StandsFrom(QStringView text, qsizetype from);
    // A part of the text that composition changed; between two such, the texts agree place by place.
    struct CChange {
        qsizetype composed; // where it starts in the composed text
        qsizetype read;     // where it starts in the text as read
        qint32 composedLength;
        qint32 readLength;
        qsizetype ComposedEnd() const { return composed + composedLength; }
        qsizetype ReadEnd() const { return read + readLength; }
    };
    QStringView m_text;
    QString m_buffer;
    QStringView m_composed;
    std::vector<CChange> m_changes; // in order; none when the text was composed as it stands
    mutable size_t m_hint = 0;      // the change ReadAt found last
};
