#pragma once
// Base of every style sheet element.
//
// The element contract (every section and every element below it follows it):
// - The constructor takes the owner (the CKSX document for a section, the parent element
//   otherwise), keeps it as a plain pointer and sets every member to its default; defaults that
//   are settings come from Settings().
// - int OpenKSX(const CXmlElement& node): reads the element's attributes and children from its
//   node. Child elements are dispatched by exact name; unknown elements, texts and comments are
//   skipped; children the node lacks keep their defaults. 0 success, 1 failure (the first failing
//   child stops the walk).
// - int Save(CXmlElement& element): writes attributes (in the documented order) and children into
//   the element the parent has already created with AppendElement(name); comments go in with
//   AppendComment before the child they belong to. No white space: the writer indents.
//   0 success, 1 failure (the first failing child stops the save).
// - Neither is virtual; children are owned (std::unique_ptr) and copied deeply.
// A section plugs into CKSX by becoming the type of its member (m_pSortKeys ...), which
// CKSX::Sections() hands the section's node on open and its new element on save. Until then the
// member is a CM00_PassThroughElement that keeps the section as read.
#include <QList>
#include <QString>

class CXmlElement;
class CZWTINI;

class CM00_KSXElement {
public:
    virtual ~CM00_KSXElement() = default;

    // The settings that give the defaults: the application's, or the built-in ones.
    static const CZWTINI& Settings();

    // The attribute with exactly this name; empty when absent.
    static QString GetAttribute(const CXmlElement& node, const QString& name);
    // The element's text without surrounding spaces, tabs, CR and LF.
    static QString GetText(const CXmlElement& node);

    // Value encodings shared by all elements.
    // The leading decimal integer (blanks, optional sign, digits); 0 when there is none.
    static int ReadInt(const QString& text);
    static QString WriteInt(int value) { return QString::number(value); }
    // "yes" sets the flag to 1, "no" to 0, anything else leaves it.
    template <typename T>
    static void ReadFlag(const QString& text, T& flag)
    {
        if (text == u"yes")
            flag = 1;
        else if (text == u"no")
            flag = 0;
    }
    // "yes" for 1, "no" for 0, empty for any other value.
    static QString WriteFlag(int flag);
    // The index of text among the words; any other text leaves the code.
    template <typename T>
    static void ReadChoice(const QString& text, const QList<QString>& words, T& code)
    {
        const qsizetype i = words.indexOf(text);
        if (i >= 0)
            code = T(i);
    }
    // The word of the code; empty for a code outside the list.
    static QString WriteChoice(int code, const QList<QString>& words);
};
