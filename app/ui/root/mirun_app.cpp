#include "ui/root/mirun_app.h"

#include "core/posted_work.h"
#include "core/sessions/session_book.h"
#include "core/ssh/connection_threads.h"
#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/home/home.h"
#include "ui/root/app_lifecycle.h"
#include "ui/root/dialog_prompts.h"
#include "ui/root/lock_gate.h"
#include "ui/root/scope.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace mirun::ui {

MirunApp::MirunApp(std::shared_ptr<Workspace> workspace, PlatformServices services, QWidget* parent)
    : QWidget(parent)
    , m_workspace(std::move(workspace))
    , m_navigator(new Navigator)
{
    setObjectName(QStringLiteral("mirunApp"));
    setWindowTitle(QStringLiteral("Mirun"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgba(appTheme().palette.background));
    setPalette(background);

    std::shared_ptr<UserVerification> verification = services.verification;
    m_navigatorKey.attach(m_navigator);
    m_prompts = std::make_unique<DialogPrompts>(m_navigatorKey);
    if (m_workspace)
        m_book = std::make_unique<SessionBook>(*m_workspace, *m_prompts);
    m_scope = new Scope(this, m_workspace.get(), m_book.get(), std::move(services));
    m_navigator->setRoot(new Home);
    m_gate = new LockGate(m_navigator, std::move(verification), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);

    m_lifecycle = new AppLifecycle(this);
    connect(m_lifecycle, &AppLifecycle::stateChanged, m_gate, &LockGate::handleLifecycle);
    if (m_workspace)
        connect(m_workspace.get(), &Workspace::changed, this, &MirunApp::rebuild);
    // Quitting with sessions open: they close while the loop can still settle what that wakes,
    // and their threads end before the application does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_book)
            m_book->dispose();
        ConnectionThreads::joinAll(ConnectionThreads::quitDeadline());
    });
    rebuild();
}

MirunApp::~MirunApp()
{
    // Screens hold sessions of the book: they go first, then the book closes every session.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // The loop has returned: flows that waited on those screens' dialogs end now, while the
    // book they may report to still exists. What they change no longer reaches this half-gone
    // root.
    if (m_workspace)
        disconnect(m_workspace.get(), nullptr, this, nullptr);
    finishPostedWork();
}

void MirunApp::rebuild()
{
    m_scope->hold(m_workspace.get(), m_book.get());
    m_gate->setLockEnabled(m_workspace && m_workspace->lockEnabled());
}

} // namespace mirun::ui
