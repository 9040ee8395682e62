/*
 * Builds the settings rows and ties them to the Workspace. Data flows one way: an edit changes the
 * Workspace and saves it, and rebuild() later copies the stored state back into the widgets, so
 * handlers do not update the rows themselves. The number dialogs and the lock switch are
 * coroutines; after waiting they check that the page still exists and the Workspace is the same
 * one before changing it. The page also follows its top-level window's size to limit the width of
 * the key drop-down.
 */
#include "ui/settings/settings_page.h"

#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/panel_rows.h"
#include "ui/common/section.h"
#include "ui/connection_guide/connection_guide.h"
#include "ui/host_form/drop_down.h"
#include "ui/host_form/switch_row.h"
#include "ui/root/scope.h"
#include "ui/settings/about_mirun.h"
#include "ui/settings/diagnostics_page.h"
#include "ui/settings/key_manager.h"
#include "ui/settings/privacy_policy.h"
#include "ui/settings/settings_route.h"
#include "ui/settings/settings_rows.h"
#include "ui/settings/terminal_preferences.h"
#include "ui/settings/trusted_hosts_page.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSettings, "mirun.ui.settings")

namespace mirun::ui {
namespace {

const QString connectionGroup = QStringLiteral("Connection");
const QString securityGroup = QStringLiteral("Security");
const QString appGroup = QStringLiteral("App");
const QString keepaliveSubtitle = QStringLiteral("Use 0 to turn keepalives off.");
const QString lockSubtitle = QStringLiteral("Lock Mirun when its window is hidden or minimized.");
const QString secondsLabel = QStringLiteral("Seconds");
const QString saveAction = QStringLiteral("Save");
const QString keyManagerTitle = QStringLiteral("Key manager");
const QString trustedHostsTitle = QStringLiteral("Trusted hosts");
const QString diagnosticsTitle = QStringLiteral("Diagnostics");
const QString guideTitle = QStringLiteral("Connection guide");
const QString aboutRowTitle = QStringLiteral("About Mirun");
const QString aboutTitle = QStringLiteral("About");
const QString privacyTitle = QStringLiteral("Privacy policy");
const QString terminalTitle = QStringLiteral("Terminal preferences");
const QString lockSaveFailed = QStringLiteral("Could not save the app lock setting.");

// Formats a duration for a row's value, so 30 becomes "30 s".
QString seconds(int value)
{
    return QString::number(value) + QStringLiteral(" s");
}

// The lock switch changes only through the workspace, after a successful verification: a
// click asks, it does not flip the switch by itself.
class LockSwitch : public SwitchRow {
public:
    using SwitchRow::SwitchRow;

protected:
    // QAbstractButton calls this on a click, before it emits clicked(). Leaving it empty means
    // isChecked() still gives the stored state inside the click handler; rebuild() moves the
    // switch with setChecked().
    void nextCheckState() override {}
};

} // namespace

// Surrounding spaces are accepted, and both ends of the range are included. With 3 to 180, " 45 "
// gives 45, while "2", "181", "4.5", an empty text and a number too large for int give nullopt.
std::optional<int> SettingsPage::parseSeconds(const QString& text, SecondsRange range)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < range.minimum || value > range.maximum)
        return std::nullopt;
    return value;
}

// The hint shown in the dialog before the user types, such as "Enter 0–600 seconds." for the
// keepalive range.
QString SettingsPage::rangeNote(SecondsRange range)
{
    return QStringLiteral("Enter %1\u2013%2 seconds.").arg(range.minimum).arg(range.maximum);
}

// The message shown after an input was turned down, such as "Enter a whole number from 3 to 180."
// for the timeout range.
QString SettingsPage::rangeMessage(SecondsRange range)
{
    return QStringLiteral("Enter a whole number from %1 to %2.")
        .arg(range.minimum)
        .arg(range.maximum);
}

// The value texts start from a default Preferences object and are replaced at the first rebuild(),
// which the base class schedules once the page is placed or shown.
SettingsPage::SettingsPage(QWidget* parent)
    : SettingsBody(parent)
    , m_keepalive(new SettingRow(keepaliveTitle, keepaliveSubtitle))
    , m_keepaliveValue(new Value(seconds(Preferences().keepalive)))
    , m_timeout(new SettingRow(timeoutTitle))
    , m_timeoutValue(new Value(seconds(Preferences().timeout)))
    , m_preferredKey(new DropDownBox)
    , m_lock(new LockSwitch(lockTitle, lockSubtitle))
{
    setObjectName(QStringLiteral("settingsPageBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_keepalive->setObjectName(QStringLiteral("keepaliveRow"));
    m_keepalive->setTappable(true);
    m_keepalive->setTrailing(m_keepaliveValue);
    connect(m_keepalive, &QAbstractButton::clicked, this, [this] { editKeepalive(); });
    m_timeout->setObjectName(QStringLiteral("timeoutRow"));
    m_timeout->setTappable(true);
    m_timeout->setTrailing(m_timeoutValue);
    connect(m_timeout, &QAbstractButton::clicked, this, [this] { editTimeout(); });

    auto* keyRow = new SettingRow(preferredKeyTitle);
    keyRow->setObjectName(QStringLiteral("preferredKeyRow"));
    m_preferredKey->setObjectName(QStringLiteral("preferredKey"));
    m_preferredKey->setAccessibleName(preferredKeyTitle);
    m_preferredKey->setMinimumContentsLength(4);
    m_preferredKey->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Cuts long key names at their right end in the drop-down's list.
    m_preferredKey->view()->setTextElideMode(Qt::ElideRight);
    keyRow->setTrailing(m_preferredKey);
    // activated() fires when the user picks an entry, not when code sets the index, so refilling
    // the list in rebuild() does not save anything.
    connect(m_preferredKey, &QComboBox::activated, this, &SettingsPage::choosePreferredKey);

    column->addWidget(new Section(connectionGroup, true));
    column->addWidget(new PanelRows({m_keepalive, m_timeout, keyRow}));

    m_lock->setObjectName(QStringLiteral("lockSwitch"));
    // The click has not flipped the switch, so the opposite of its current state is what the user
    // wants.
    connect(m_lock, &QAbstractButton::clicked, this, [this] { switchLock(!m_lock->isChecked()); });
    // Creates a link row and records it in m_links, where link() searches. The secondary pages'
    // bodies are created inside the tap handlers, so each visit gets a fresh one; _page() takes
    // charge of the body and deletes it when there is no navigator.
    const auto linkRow = [this](const QString& title, AppIcon icon, std::function<void()> open) {
        auto* row = new LinkRow(title, icon, std::move(open));
        m_links.append(row);
        return row;
    };
    column->addWidget(new Section(securityGroup));
    column->addWidget(new PanelRows({
        m_lock,
        linkRow(keyManagerTitle, AppIcon::key,
                [this] { _page(this, keyManagerTitle, new KeyManager); }),
        linkRow(trustedHostsTitle, AppIcon::fingerprint,
                [this] { _page(this, trustedHostsTitle, new TrustedHostsPage); }),
    }));

    column->addWidget(new Section(appGroup));
    column->addWidget(new PanelRows({
        linkRow(diagnosticsTitle, AppIcon::receipt,
                [this] { _page(this, diagnosticsTitle, new DiagnosticsPage); }),
        linkRow(guideTitle, AppIcon::menuBook, [this] { openConnectionGuide(this); }),
        linkRow(aboutRowTitle, AppIcon::info, [this] { _page(this, aboutTitle, new AboutMirun); }),
        linkRow(privacyTitle, AppIcon::privacy,
                [this] { _page(this, privacyTitle, new PrivacyPolicy); }),
        linkRow(terminalTitle, AppIcon::terminal,
                [this] { _page(this, terminalTitle, new TerminalPreferences); }),
    }));
    column->addStretch(1);
}

// Compares the row's title exactly, not the title of the page it opens: the about row is found as
// "About Mirun", not as "About".
LinkRow* SettingsPage::link(const QString& title) const
{
    for (LinkRow* row : m_links)
        if (row->title() == title)
            return row;
    return nullptr;
}

// Without a Workspace the page falls back to default preferences, a key list holding just "None",
// and the lock shown as off.
void SettingsPage::rebuild()
{
    const Workspace* current = workspace();
    const Preferences preferences = current ? current->preferences() : Preferences();
    m_keepaliveValue->setText(seconds(preferences.keepalive));
    m_timeoutValue->setText(seconds(preferences.timeout));

    // Keeps the drop-down's signals quiet while its list is emptied and filled again.
    const QSignalBlocker quiet(m_preferredKey);
    m_preferredKey->clear();
    // "None" sits at index 0 with an invalid QVariant as its data, which choosePreferredKey()
    // turns back into an unset preference.
    m_preferredKey->addItem(noKeyText, QVariant());
    // Stays 0 when no key is preferred or the preferred id is not in the list, so "None" is shown;
    // the stored preference is left as it is. If the second key matches, the list holds three
    // entries at that moment and this becomes 2.
    int chosen = 0;
    if (current) {
        for (const KeyInfo& key : current->keys()) {
            m_preferredKey->addItem(key.name, key.id);
            if (preferences.preferredKey == key.id)
                chosen = m_preferredKey->count() - 1;
        }
    }
    m_preferredKey->setCurrentIndex(chosen);
    // setChecked() does not emit clicked(), so showing the stored state does not start a
    // verification.
    m_lock->setChecked(current && current->lockEnabled());
    fitPreferredKey();
}

QCoro::Task<> SettingsPage::editKeepalive()
{
    return editSeconds(keepaliveTitle, keepaliveRange, &Preferences::keepalive);
}

QCoro::Task<> SettingsPage::editTimeout()
{
    return editSeconds(timeoutTitle, timeoutRange, &Preferences::timeout);
}

// Shared by both number rows; `field` selects which member of Preferences is read and written. The
// parameters are taken by value, so they live in the coroutine's frame while the dialog is open.
QCoro::Task<> SettingsPage::editSeconds(QString title, SecondsRange range, int Preferences::*field)
{
    QPointer<SettingsPage> self(this);
    Workspace* current = workspace();
    if (!current)
        co_return;
    const QString value = QString::number(current->preferences().*field);
    std::optional<Answers> answers;
    try {
        FormOptions options;
        options.action = saveAction;
        options.note = rangeNote(range);
        QCoro::Task<std::optional<Answers>> asking = fields(
            this, title, {FieldSpec{secondsLabel, value, false, false, std::nullopt}}, options);
        answers = co_await asking;
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "The number dialog failed:" << error.what();
        co_return;
    }
    // The order matters: workspace() reads a member, so the page must be known to exist first. An
    // answer given for a Workspace that has since been replaced is dropped.
    if (!answers || !self || workspace() != current)
        co_return;
    // value(0) gives an empty text if the dialog returned no values, and parseSeconds() turns that
    // down like any other invalid input.
    const std::optional<int> seconds = parseSeconds(answers->values.value(0), range);
    if (!seconds) {
        message(this, rangeMessage(range));
        co_return;
    }
    current->preferences().*field = *seconds;
    persistSettings(this, current);
}

// Stores the id kept as the entry's data, not the visible name. A negative index means no entry
// and is ignored.
void SettingsPage::choosePreferredKey(int index)
{
    Workspace* current = workspace();
    if (!current || index < 0)
        return;
    const QVariant id = m_preferredKey->itemData(index);
    current->preferences().preferredKey =
        id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    persistSettings(this, current);
}

// Runs in three stages: look up the enrolled methods, verify the user, then store the lock.
// Turning the lock off needs verification just as turning it on does.
QCoro::Task<> SettingsPage::switchLock(bool on)
{
    Workspace* current = workspace();
    if (m_lockBusy || !current || !scope())
        co_return;
    QPointer<SettingsPage> self(this);
    std::shared_ptr<UserVerification> verification = scope()->services().verification;
    // Set before the first await so that another click during the verification is ignored. The
    // paths below on which the page still exists must clear it, or the switch would stop
    // responding.
    m_lockBusy = true;
    bool verified = false;
    try {
        // Thrown inside the try block so that a missing service ends like a failing one: a log
        // entry, the flag cleared and the "unavailable" message.
        if (!verification)
            throw VerificationUnavailable(QStringLiteral("no user verification on this device"));
        QCoro::Task<QList<VerificationMethod>> asking = verification->enrolledMethods();
        const QList<VerificationMethod> methods = co_await asking;
        if (!self)
            co_return;
        if (methods.isEmpty()) {
            m_lockBusy = false;
            message(this, lockSetUpFirst);
            co_return;
        }
        QCoro::Task<bool> verifying =
            verification->verify(on ? enableLockReason : disableLockReason);
        verified = co_await verifying;
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "User verification failed:" << error.what();
        if (self) {
            m_lockBusy = false;
            message(this, lockUnavailable);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_lockBusy = false;
    // A verification that was not passed ends silently; the switch has not moved, so there is
    // nothing to put back.
    if (!verified || workspace() != current)
        co_return;
    try {
        QCoro::Task<> storing = current->setLock(on);
        co_await storing;
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Storing the app lock failed:" << error.what();
        if (self)
            message(this, lockSaveFailed);
    }
}

// Placing the page can change which top-level window it belongs to, so the resize filter is moved
// from the old window to the new one and the width limit is worked out again. m_window is a
// QPointer, so a window destroyed meanwhile reads as null and is skipped.
bool SettingsPage::event(QEvent* event)
{
    const bool handled = SettingsBody::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        QWidget* top = window();
        if (top != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = top;
            if (m_window && m_window != this)
                m_window->installEventFilter(this);
        }
        fitPreferredKey();
    }
    return handled;
}

// Only looks at the resize; the event still reaches the window, as the base class's answer is
// passed on.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        fitPreferredKey();
    return SettingsBody::eventFilter(watched, event);
}

void SettingsPage::fitPreferredKey()
{
    // Never wider than its share of the window; long names are cut with an ellipsis.
    const int limit = int(window()->width() * preferredKeyShare);
    // A window 1010 pixels wide gives 343.4, cut to 343. The lower bound of 1 keeps the limit
    // positive for a window so narrow that the share rounds down to 0.
    m_preferredKey->setMaximumWidth(std::max(1, limit));
}

} // namespace mirun::ui
