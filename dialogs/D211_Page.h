#pragma once
// "列名設定": the input columns joined into the processed column, in joining order, and the
// text put between two values. The offered names are the used columns by use order, then the
// five intermediate-file column names. A column may be chosen twice. Leaving the page with no
// chosen column is refused (172) once the dialog is initialised.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class D211_Page;
}
class CEditCommands;
class CM0102_FldFormat;
class CStyleEditCtrlEx;

class CD211_Page : public QWidget {
    Q_OBJECT
public:
    // `proposeName` is the dialog's MakeDefaultName, run after an add.
    CD211_Page(const CM0102_FldFormat* fields, std::function<void()> proposeName, QWidget* parent = nullptr);
    ~CD211_Page() override;

    void SetFromElement(int num, const QString& delimiter, short wDelimiter, const QStringList& inFields);
    // Selects the first offered name equal to `name` and adds it; nothing when it is not offered.
    void SelectInputField(const QString& name);
    // False after message 172 when no column is chosen.
    bool CanLeave();

    int GetNum() const { return m_nNum; }
    QString GetDelimiter2Join() const { return m_strDelimiter; }
    short GetWDelimiter() const { return m_nWDelimiter; }
    const QStringList& GetInFields() const { return m_aInFields; }
    const QStringList& GetOfferedNames() const { return m_aOffered; }

    void AddSelected();
    void DeleteSelected();
    void MoveSelected(int step);

private:
    void BuildFieldList(const CM0102_FldFormat* fields);
    void FillChosen();
    void UpdateButtons();
    void Refit();

    std::unique_ptr<Ui::D211_Page> m_ui;
    std::function<void()> m_proposeName;
    CEditCommands* m_pCommands;
    int m_nNum = 0;
    QString m_strDelimiter; // CR LF line breaks
    short m_nWDelimiter = 0;
    QStringList m_aInFields;
    QStringList m_aOffered;
};
