/*
 * Lists the section names of a document and keeps the selected one for the caller. The constructor
 * does the whole reading before the dialog is shown: it takes the turn, starts an instance, walks
 * through the sections by automation calls and ends the instance. The list is then filled
 * completely or not at all, and the selection alone decides the kept name and the state of OK.
 */
#include "dialogs/D811_Dialog.h"

#include "core/K7CommandProc.h"
#include "core/K7Turn.h"
#include "platform/PtkAutomationClient.h"
#include "ui_D811_Dialog.h"

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
// Dispatch ids of the automation interface.
enum : int { kPropVisible = 1, kPropAlerts = 2, kDocuments = 6, kQuit = 12, kDocOpen = 4, kDocSections = 4,
             // Ids count per object, so a number may repeat: 4 opens a document on the documents
             // object, gives the sections on a document and the count on the sections.
             kSecCount = 4, kSecFirst = 8, kSecNext = 9 };
// A dead instance must not hold the dialog for the default half minute per call.
constexpr int kCallTimeoutMs = 10000;
} // namespace

CD811_Dialog::CD811_Dialog(QWidget* parent, const QString& docPath)
    : QDialog(parent), m_ui(std::make_unique<Ui::D811_Dialog>()), m_strDocPath(docPath)
{
    m_ui->setupUi(this);
    connect(m_ui->c1293, &QListWidget::itemSelectionChanged, this, &CD811_Dialog::OnSelectionChanged);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);

    m_ui->c1293->setEnabled(true);
    m_ui->c1293->clear();
    QStringList names;
    // Names read before a failure are dropped here, so an incomplete list is not offered.
    if (!m_strDocPath.isEmpty() && ReadSectionNames(m_strDocPath, names))
        m_ui->c1293->addItems(names);
    if (m_ui->c1293->count() > 0)
        m_ui->c1293->setCurrentRow(0);
    else
        m_ui->c1293->setEnabled(false);
    // Needed for the empty list, where no selection signal comes: it clears the section and
    // disables OK.
    OnSelectionChanged();
}

CD811_Dialog::~CD811_Dialog() = default;

void CD811_Dialog::OnSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_ui->c1293->selectedItems();
    m_strSection = selected.isEmpty() ? QString() : selected.front()->text();
    m_ui->c1->setEnabled(!selected.isEmpty());
}

bool CD811_Dialog::ReadSectionNames(const QString& docPath, QStringList& names)
{
    names.clear();
    // The instance started here holds the document open: no run of this account may meet it.
    CK7Turn turn;
    // The turn is taken before anything is started. It is declared before app, so it is destroyed
    // after it and covers the client's whole life.
    if (turn.Take() != CK7Turn::kTaken)
        return false;
    CPtkAutomationClient app;
    // No quit is sent on this way out, since the instance may belong to someone else.
    if (CK7CommandProc::StartInstance(app) != 0 || !CK7CommandProc::IsStartedHere(app))
        return false;
    app.SetCallTimeout(kCallTimeoutMs);
    QVariant value;
    // The steps are in a lambda so that each early return still reaches the quit call below.
    auto read = [&]() -> bool {
        if (!app.Invoke(kApp, kPropVisible, Kind::Put, {false}, value)
            || !app.Invoke(kApp, kPropAlerts, Kind::Put, {false}, value))
            return false;
        // An object number of 0 means failure. Each later step is skipped once one has given 0, so
        // a single test of sections covers the whole chain.
        const int documents = app.GetObject(kApp, kDocuments);
        QString path = docPath;
        path.replace(u'\\', u'/');
        const int doc = documents ? app.GetObject(documents, kDocOpen, {path}, Kind::Call) : 0;
        const int sections = doc ? app.GetObject(doc, kDocSections) : 0;
        int count = 0;
        // A document with no sections counts as a failed reading.
        if (sections == 0 || !app.GetInt(sections, kSecCount, count) || count <= 0)
            return false;
        QVariant name;
        if (!app.Invoke(sections, kSecFirst, Kind::Call, {}, name))
            return false;
        // Each name is the key to the next. With three sections, First gives A, Next(A) gives B,
        // Next(B) gives C, and no call is made past the last one.
        for (int i = 0; i < count; ++i) {
            names.append(name.toString());
            if (i + 1 < count && !app.Invoke(sections, kSecNext, Kind::Call, {name.toString()}, name))
                return false;
        }
        return true;
    };
    // Kept before quitting, because the result reports the reading and not whether the instance
    // ended.
    const bool ok = read();
    // The instance started here is ended whatever happened; one that took the name meanwhile is not ours.
    if (CK7CommandProc::IsStartedHere(app))
        app.Invoke(kApp, kQuit, Kind::Call, {}, value);
    return ok;
}
