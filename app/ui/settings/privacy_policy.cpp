/*
 * Shows a button that opens the online privacy policy in the browser, above the privacy statement
 * as selectable text. A click starts the openOnline() coroutine, which takes the UrlOpener from
 * the Scope above the page and waits for its answer. An attempt that does not succeed ends in a
 * message bar that spells out the address, provided the page still exists. The address and the
 * statement are static data shared by all instances, so both can be read without creating a page.
 */
#include "ui/settings/privacy_policy.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/message_bar.h"
#include "ui/root/scope.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPrivacy, "mirun.ui.privacy")

namespace mirun::ui {

// The URL is built on the first call and lives until the program ends, so callers may keep the
// reference. openOnline() and openFailedMessage() both read it here, so the address opened and the
// address shown stay the same.
const QUrl& PrivacyPolicy::policyUrl()
{
    static const QUrl url(QStringLiteral("https://perenna.app/mirun/privacy"));
    return url;
}

QString PrivacyPolicy::openFailedMessage()
{
    return QStringLiteral("Could not open your browser. Visit %1.").arg(policyUrl().toString());
}

// Blank lines (\n\n) separate the paragraphs and rely on the label's plain text format. The text
// quotes the "Key manager" and "Trusted hosts" titles used on the settings page, so renaming one
// there means changing this wording too.
const QString& PrivacyPolicy::statement()
{
    static const QString text = QStringLiteral("Mirun by Perenna\n\n"
                                               "Mirun connects directly to the servers you choose; "
                                               "nothing passes through Perenna. Each server you "
                                               "connect to receives your IP address, your SSH user "
                                               "name, the authentication exchange, and the "
                                               "commands and files you send. Your private SSH keys "
                                               "stay on this device: only signatures made with "
                                               "them are sent. The server's administrator controls "
                                               "what the server logs and how long it keeps it.\n\n"
                                               "Saved server profiles, preferences, snippets and "
                                               "trusted server fingerprints are stored locally on "
                                               "this device. Private keys and, when you choose to "
                                               "save them, passwords are kept in the platform's "
                                               "secure storage (Windows Credential Manager, or the "
                                               "Secret Service on Linux). When the app lock is "
                                               "on, the operating system checks your biometrics, "
                                               "PIN or password itself; Mirun receives only "
                                               "whether the check succeeded.\n\n"
                                               "Mirun has no account with Perenna, no advertising "
                                               "and no analytics. Files you download stay where "
                                               "you save them. To remove saved credentials, use "
                                               "\"Forget saved password\" on a server profile, "
                                               "remove keys in Settings \u2192 Key manager, and "
                                               "remove fingerprints in Settings \u2192 Trusted "
                                               "hosts. Do this before uninstalling: on Windows, "
                                               "entries in Credential Manager are not removed with "
                                               "the app; on Linux, they stay in your keyring until "
                                               "removed. For privacy questions, write to "
                                               "privacy@perenna.app.");
    return text;
}

// The button and the label are created without a parent; adding them to the column, which is
// installed on this widget, makes the page their owner.
PrivacyPolicy::PrivacyPolicy(QWidget* parent)
    : QWidget(parent)
    , m_open(new QPushButton(appIcon(AppIcon::openInNew, QColor::fromRgba(appTheme().palette.text)),
                             openText))
    , m_statement(new QLabel(statement()))
{
    setObjectName(QStringLiteral("privacyPolicy"));
    m_open->setObjectName(QStringLiteral("openPrivacyPolicy"));
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setIconSize(QSize(20, 20));
    // The returned task is dropped on purpose: a QCoro task starts running when called and carries
    // on after its handle is gone.
    connect(m_open, &QPushButton::clicked, this, [this] { openOnline(); });

    m_statement->setObjectName(QStringLiteral("privacyStatement"));
    // Plain text keeps the line breaks and stops QLabel from guessing whether the statement is
    // markup.
    m_statement->setTextFormat(Qt::PlainText);
    m_statement->setWordWrap(true);
    m_statement->setFont(AppTheme::uiFont(15));
    m_statement->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette palette = m_statement->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.text));
    m_statement->setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(20);
    column->addWidget(m_open, 0, Qt::AlignLeft);
    column->addWidget(m_statement);
    // The stretch takes the spare height, so the button and the text stay at the top of a tall
    // page.
    column->addStretch(1);
}

// The Scope is looked up at the time of the call, so the page must already be placed under one;
// without a Scope or an opener nothing is awaited and the failure message follows directly.
QCoro::Task<> PrivacyPolicy::openOnline()
{
    // The page can be deleted while the coroutine is suspended, so after the await it is reached
    // only through this guarded pointer.
    QPointer<PrivacyPolicy> self(this);
    const Scope* scope = Scope::find(this);
    // This copy of the shared pointer lives in the coroutine's frame and keeps the opener alive
    // across the await, even if the Scope goes away meanwhile.
    std::shared_ptr<UrlOpener> opener = scope ? scope->services().urlOpener : nullptr;
    bool opened = false;
    try {
        if (opener) {
            QCoro::Task<bool> opening = opener->open(policyUrl());
            opened = co_await opening;
        }
    } catch (const std::exception& error) {
        // The exception goes no further than the log; `opened` is still false, so the user gets
        // the same message as for a plain refusal.
        qCWarning(lcPrivacy) << "Opening the browser failed:" << error.what();
    }
    // Covers three cases at once: no opener, an opener that answered false, and one that threw.
    if (!opened && self)
        message(self, openFailedMessage());
}

} // namespace mirun::ui
