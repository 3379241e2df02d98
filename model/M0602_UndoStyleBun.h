#pragma once
// One editor state of a style definition, kept around a find-and-replace so the statement
// view can toggle between before and after. It names the statement node by its item id, never
// by pointer, since a flow edit may delete the node while the state lives.
#include <QString>

class CM0602_StyleBun;

class CM0602_UndoStyleBun {
public:
    // What the statement view hands over when it captures a state.
    struct ViewState {
        QString editorText;
        int nodeId = 0; // CM0500_StyleItem::GetItemId() of the node the view showed
        char viewFlag = 0;
        short viewValue = 0;
        QString viewName;
        int selectionStart = 0;
        int selectionEnd = 0;
    };

    CM0602_UndoStyleBun(CM0602_StyleBun* definition, const QString& definitionText, bool modified)
        : m_pDefinition(definition), m_strStyleBunText(definitionText), m_bModified(modified)
    {
        m_view.editorText = definitionText;
    }
    CM0602_UndoStyleBun(CM0602_StyleBun* definition, const QString& definitionText, const ViewState& view,
                        bool modified)
        : m_pDefinition(definition), m_bFromView(true), m_view(view), m_strStyleBunText(definitionText),
          m_bModified(modified)
    {
    }
    virtual ~CM0602_UndoStyleBun() = default;

    CM0602_StyleBun* m_pDefinition; // the owner
    bool m_bFromView = false;       // taken from the statement view, not from the text alone
    ViewState m_view;
    QString m_strStyleBunText;
    bool m_bModified;
};
