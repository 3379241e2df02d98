#pragma once
// The sample creation as a user makes it on the example job: "サンプル作成" selected, a copy of
// the example's template chosen as the sample document with its section "本文", only the average
// sample record ticked, every used column typeset (the column dialog answered by a fake) and the
// run, whose completion report is read and closed. Shared by the views' user-path tests.
#include "dialogs/D114_Dialog.h"
#include "model/M010201_Order.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"
#include "views/V11_FormView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

struct SSampleReport {
    QString inputRecords, outputRecords, logPath;
};

inline QTreeWidgetItem* TreeItem(CUiTestApp& ui, const QString& label)
{
    const auto found = ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// `sampleDoc` receives the copy of the template, unless a document is there already.
inline void CreateExampleSample(CUiTestApp& ui, const QString& sampleDoc, SSampleReport& report)
{
    if (!QFile::exists(sampleDoc)) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_SOURCE_DIR "/examples/catalogue_template.ptk"), sampleDoc));
        QFile::setPermissions(sampleDoc, QFile::ReadOwner | QFile::WriteOwner);
    }
    ui.Click(TreeItem(ui, QStringLiteral("サンプル作成")));
    auto* view = qobject_cast<CV11_FormView*>(ui.Frame()->GetFormView());
    ASSERT_NE(view, nullptr);
    Script::ChooseFile(sampleDoc);
    view->findChild<QPushButton*>("c1085")->click();
    auto* section = view->findChild<QComboBox*>("c1086");
    const int body = section->findText(QStringLiteral("本文"));
    ASSERT_GE(body, 0);
    section->setCurrentIndex(body);
    emit section->activated(body);
    for (const char* name : {"c1089", "c1091", "c1018"}) {
        auto* box = view->findChild<QCheckBox*>(name);
        if (box->isChecked() != (QByteArray(name) == "c1089"))
            box->click();
    }
    CV11_FormView::SetColumnUseDialog([](const QList<CM010201_Order*>& used, QList<CM010201_Order*>& layout, QWidget*) {
        layout = used; // 全て削除, then 全て追加
        return int(QDialog::Accepted);
    });
    view->findChild<QPushButton*>("c1092")->click();
    CV11_FormView::SetColumnUseDialog(nullptr);
    ASSERT_TRUE(view->findChild<QPushButton*>("c1026")->isEnabled());
    CDialogRunner::Push([&](QDialog& dialog) {
        report.inputRecords = dialog.findChild<QLineEdit*>("c1201")->text();
        report.outputRecords = dialog.findChild<QLineEdit*>("c1202")->text();
        report.logPath = dialog.findChild<QLineEdit*>("c1205")->toolTip();
        dialog.findChild<QPushButton*>("c2")->click();
    });
    view->findChild<QPushButton*>("c1026")->click();
}
