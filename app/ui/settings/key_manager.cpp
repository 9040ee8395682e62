/*
 * Lists stored private keys and runs the dialogs that add, copy and remove them. Generating and
 * importing share one coroutine, addKey, which gathers input, checks it and hands the key to the
 * workspace; the busy flag lets one add run at a time. rebuild turns the workspace's keys into
 * panels and skips the work when the list is unchanged. The coroutines can outlive the page, so
 * they hold a guarded pointer to it and test that pointer after waiting, before they touch any
 * widget.
 */
#include "ui/settings/key_manager.h"

#include "core/documents/documents.h"
#include "core/keys/key_generation.h"
#include "core/keys/key_inspection.h"
#include "core/models/text_helpers.h"
#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/panel.h"
#include "ui/common/section.h"
#include "ui/common/thin_progress_bar.h"
#include "ui/root/scope.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcKeyManager, "mirun.ui.keys")

namespace mirun::ui {
namespace {

const QString generateAction = QStringLiteral("Generate");
const QString importAction = QStringLiteral("Import");
const QString keyNameLabel = QStringLiteral("Key name");
const QString passphraseLabel = QStringLiteral("Passphrase (optional)");
const QString confirmLabel = QStringLiteral("Confirm passphrase");
const QString keyPassphraseLabel = QStringLiteral("Key passphrase");
const QString removeTitle = QStringLiteral("Remove private key?");
const QString removeActionText = QStringLiteral("Remove");

// Plain text format matters here because key names come from the user and must not be read as
// markup.
QLabel* text(const QString& content, const QFont& font, QRgb colour)
{
    auto* label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

// The button shows only an icon, so the tip also serves as its accessible name.
QToolButton* iconButton(AppIcon icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgba(appTheme().palette.text)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The type is the part of the public key before the first space: "ssh-ed25519 AAAA..." gives
// "ssh-ed25519", with the suffix added when the key is encrypted.
QString KeyManager::subtitleFor(const KeyInfo& key)
{
    const QString type = key.publicKey.section(QLatin1Char(' '), 0, 0);
    return key.encrypted ? type + protectedSuffix : type;
}

// The widgets are created without a parent and get one when their layout joins the page's column.
KeyManager::KeyManager(QWidget* parent)
    : SettingsBody(parent)
    , m_generate(new QPushButton(
          appIcon(AppIcon::key, QColor::fromRgba(appTheme().palette.onAccent)), generateTitle))
    , m_import(new QPushButton(
          appIcon(AppIcon::fileOpen, QColor::fromRgba(appTheme().palette.text)), importTitle))
    , m_buttons(new QHBoxLayout)
    , m_progress(thinProgressBar(4))
    , m_empty(text(emptyText, AppTheme::uiFont(15), appTheme().palette.mutedText))
    , m_list(new QVBoxLayout)
{
    setObjectName(QStringLiteral("keyManager"));
    m_generate->setObjectName(QStringLiteral("generateKey"));
    m_generate->setProperty("kind", QStringLiteral("filled"));
    m_generate->setCursor(Qt::PointingHandCursor);
    m_generate->setIconSize(QSize(20, 20));
    connect(m_generate, &QPushButton::clicked, this, [this] { generateKey(); });
    m_import->setObjectName(QStringLiteral("importKey"));
    m_import->setCursor(Qt::PointingHandCursor);
    m_import->setIconSize(QSize(20, 20));
    connect(m_import, &QPushButton::clicked, this, [this] { importKey(); });

    m_progress->setObjectName(QStringLiteral("keyProgress"));
    // An empty range makes the bar a running indicator, since the length of the work is unknown.
    m_progress->setRange(0, 0);
    m_progress->setAccessibleName(QStringLiteral("Working"));
    m_progress->hide();
    m_empty->setObjectName(QStringLiteral("keysEmpty"));
    m_empty->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    // The buttons sit side by side and stack when the column is too narrow for both.
    m_buttons->setSpacing(12);
    m_buttons->addWidget(m_generate);
    m_buttons->addWidget(m_import);
    column->addLayout(m_buttons);
    // Holds the row at its natural width instead of stretching both buttons across the page.
    column->setAlignment(m_buttons, Qt::AlignLeft);
    column->addSpacing(12);
    column->addWidget(m_progress);
    column->addWidget(new Section(identitiesTitle));
    column->addWidget(m_empty);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    column->addLayout(m_list);
    column->addStretch(1);
}

void KeyManager::resizeEvent(QResizeEvent* event)
{
    SettingsBody::resizeEvent(event);
    // Side by side their labels would be cut short; stacked, each takes the whole width.
    const int sideBySide =
        m_generate->sizeHint().width() + m_buttons->spacing() + m_import->sizeHint().width();
    const bool stack = width() < sideBySide;
    const QBoxLayout::Direction direction =
        stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // A resize that keeps the direction leaves the layout alone, so there is no needless relayout.
    if (m_buttons->direction() == direction)
        return;
    m_buttons->setDirection(direction);
    m_buttons->setSpacing(stack ? 8 : 12);
    // With left alignment the stacked buttons would stay at their natural width, so it is cleared
    // for stacking and put back for the row.
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->setAlignment(m_buttons, stack ? Qt::Alignment() : Qt::AlignLeft);
}

// Brings the panels in line with the workspace's keys. Any difference in the list replaces every
// panel, so m_panels, m_shownKeys and the layout keep the same order.
void KeyManager::rebuild()
{
    const Workspace* current = workspace();
    const QList<KeyInfo> keys = current ? current->keys() : QList<KeyInfo>();
    m_empty->setVisible(keys.isEmpty());
    // m_built lets the first call through even for an empty list, which already equals the initial
    // m_shownKeys. Returning early keeps the present panels, and with them the keyboard focus.
    if (m_built && keys == m_shownKeys)
        return;
    m_built = true;
    m_shownKeys = keys;
    // Deletion waits for the event loop, so a panel stays valid if one of its buttons is still
    // handling a click. Hiding it first takes it off the page at once.
    for (QWidget* panel : std::as_const(m_panels)) {
        panel->hide();
        panel->deleteLater();
    }
    m_panels.clear();
    for (const KeyInfo& key : keys) {
        QWidget* panel = keyPanel(key);
        m_list->addWidget(panel);
        m_panels.append(panel);
    }
}

// Builds one key's panel. The click handlers capture the key by value, because the list that
// rebuild walks is gone by the time a button is pressed.
QWidget* KeyManager::keyPanel(const KeyInfo& key)
{
    const AppTheme& theme = appTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = text(key.name, theme.listTitleFont(), theme.palette.text);
    name->setObjectName(QStringLiteral("keyName"));
    QLabel* subtitle = text(subtitleFor(key), theme.listSubtitleFont(), theme.palette.mutedText);
    subtitle->setObjectName(QStringLiteral("keySubtitle"));
    // A long name is cut rather than widening the page.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    texts->addWidget(subtitle);
    // The texts take all the spare width, which pushes the two buttons to the right edge.
    layout->addLayout(texts, 1);
    QToolButton* copy = iconButton(AppIcon::copy, copyText, QStringLiteral("copyPublicKey"));
    connect(copy, &QToolButton::clicked, this, [this, key] { copyPublicKey(key); });
    QToolButton* remove =
        iconButton(AppIcon::deleteOutline, removeText, QStringLiteral("removeKey"));
    connect(remove, &QToolButton::clicked, this, [this, key] { removeKey(key); });
    layout->addWidget(copy);
    layout->addWidget(remove);
    auto* panel = new Panel(row);
    panel->setObjectName(QStringLiteral("keyPanel"));
    panel->setAccessibleName(key.name);
    return panel;
}

// Locks both add buttons together, as generating and importing share the flag. Copy and remove
// stay usable.
void KeyManager::setBusy(bool busy)
{
    m_busy = busy;
    m_generate->setEnabled(!busy);
    m_import->setEnabled(!busy);
    m_progress->setVisible(busy);
}

// The click handler drops the returned task. A QCoro task starts at once and runs on without its
// handle, so the work still completes.
QCoro::Task<> KeyManager::generateKey()
{
    return addKey(true);
}

QCoro::Task<> KeyManager::importKey()
{
    return addKey(false);
}

// The shared path of generate and import. Import picks and inspects a file first; then both ask
// for a name and passphrases, and the result goes to the workspace. Cancelling either dialog ends
// quietly, while an exception ends in the log and one general message. Every way out with the page
// still alive must clear the busy flag.
QCoro::Task<> KeyManager::addKey(bool generate)
{
    Workspace* current = workspace();
    // The flag is set before the first wait, so a second click finds it set and returns.
    if (m_busy || !current)
        co_return;
    setBusy(true);
    // The page can be destroyed while this coroutine is suspended; self then becomes null, whereas
    // this would dangle.
    QPointer<KeyManager> self(this);
    // Holding a shared pointer keeps the dialogs alive during the wait, even if the page goes
    // away.
    std::shared_ptr<FileDialogs> dialogs = scope() ? scope()->services().fileDialogs : nullptr;
    try {
        QString keyText;
        bool encrypted = false;
        if (!generate) {
            if (!dialogs)
                throw LocalFileError(QStringLiteral("no file dialogs on this device"));
            QCoro::Task<std::optional<QString>> reading = Documents::importKey(*dialogs);
            const std::optional<QString> picked = co_await reading;
            // No value means the file choice was cancelled, which is not an error.
            if (!picked) {
                if (self)
                    self->setBusy(false);
                co_return;
            }
            keyText = *picked;
            // Whether to ask for a passphrase; a text that is no private key fails here,
            // before its name is asked.
            encrypted = privateKeyEncryption(keyText);
        }
        if (!self)
            co_return;

        // Answers are read back by position: 0 is the name, 1 the passphrase, 2 its confirmation.
        // An import of an unencrypted key asks for the name alone, so a change of order here must
        // be matched below.
        QList<FieldSpec> specs{FieldSpec{keyNameLabel, {}, false, false, std::nullopt}};
        if (generate) {
            specs.append(FieldSpec{passphraseLabel, {}, true, true, std::nullopt});
            specs.append(FieldSpec{confirmLabel, {}, true, true, std::nullopt});
        } else if (encrypted) {
            specs.append(FieldSpec{keyPassphraseLabel, {}, true, false, std::nullopt});
        }
        FormOptions options;
        options.action = generate ? generateAction : importAction;
        QCoro::Task<std::optional<Answers>> asking =
            fields(this, generate ? generateTitle : importTitle, specs, options);
        const std::optional<Answers> answers = co_await asking;
        if (!self)
            co_return;
        if (!answers) {
            setBusy(false);
            co_return;
        }

        // Trimming comes before the check, so a name made only of spaces counts as blank.
        const QString name = answers->values.value(0).trimmed();
        if (name.isEmpty() || hasControl(name))
            throw KeyUnreadable(
                QStringLiteral("the key name is blank or holds control characters"));
        // Stays unset when the field is absent or left empty, so "no passphrase" is passed on as
        // no value rather than as an empty string.
        std::optional<QString> passphrase;
        if (answers->values.size() > 1 && !answers->values[1].isEmpty())
            passphrase = answers->values[1];
        if (generate) {
            // Two empty fields match and give a key without a passphrase. On a mismatch nothing is
            // generated and the form has to be opened again.
            if (answers->values.value(1) != answers->values.value(2)) {
                setBusy(false);
                message(this, differMessage);
                co_return;
            }
            QCoro::Task<QString> making = generatePrivateKey(name, passphrase);
            keyText = co_await making;
        }
        QCoro::Task<KeyInfo> adding = current->addKey(name, keyText, passphrase);
        co_await adding;
    } catch (const std::exception& error) {
        // Never the key or passphrase: only why reading failed.
        if (const auto* unreadable = dynamic_cast<const KeyUnreadable*>(&error))
            qCInfo(lcKeyManager) << "Adding a key failed:" << unreadable->detail();
        else
            qCInfo(lcKeyManager) << "Adding a key failed:" << error.what();
        // The user sees the same text for every failure; the particular reason goes only to the
        // log.
        if (self)
            message(self, failureMessage);
    }
    // Reached after success and after a caught failure alike; the early returns above clear the
    // flag themselves.
    if (self)
        self->setBusy(false);
}

void KeyManager::copyPublicKey(const KeyInfo& key)
{
    QGuiApplication::clipboard()->setText(key.publicKey);
    message(this, copiedMessage);
}

// Takes the key by value so that the coroutine owns a copy. A reference into the click handler's
// capture would dangle once the panel is deleted during the wait.
QCoro::Task<> KeyManager::removeKey(KeyInfo key)
{
    Workspace* current = workspace();
    if (!current)
        co_return;
    QPointer<KeyManager> self(this);
    QCoro::Task<bool> asking =
        confirm(this, removeTitle,
                QStringLiteral("Remove ") + key.name + QStringLiteral(" from this device?"),
                removeActionText);
    const bool confirmed = co_await asking;
    // The page may have closed while the question was open; then nothing is removed, even if the
    // answer was yes.
    if (!confirmed || !self)
        co_return;
    try {
        QCoro::Task<> removing = current->removeKey(key);
        co_await removing;
    } catch (const std::exception& error) {
        qCWarning(lcKeyManager) << "Removing a key failed:" << error.what();
        if (self)
            message(self, removeFailedMessage);
    }
}

} // namespace mirun::ui
