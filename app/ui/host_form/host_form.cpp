/*
 * Collects a server's connection details, checks them and hands them on as a Host. The constructor
 * builds the fields for its mode, and rebuild() then matches captions, hints and errors to the
 * address text and m_error. A click or the Enter key runs requestSubmit(), which starts submit():
 * parse the endpoint, build the Host, save it unless in quick connect, then emit submitted().
 * Saving and forgetting a password suspend, so both check on resuming that the form still exists.
 * editHost() and showQuickConnect() open a page or a dialog and wait for a Host or nothing.
 */
#include "ui/host_form/host_form.h"

#include "core/models/text_helpers.h"
#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/common/panel_rows.h"
#include "ui/common/write_failure.h"
#include "ui/connection_guide/connection_guide.h"
#include "ui/host_form/drop_down.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form_page.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/host_form/switch_row.h"
#include "ui/root/scope.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcHostForm, "mirun.ui.hostform")

namespace mirun::ui {
namespace {

const QString guideText = QStringLiteral("Connection guide");
const QString addressLabel = QStringLiteral("Host or IP address");
const QString addressCaption = QStringLiteral("You can also enter user@host.");
const QString addressHint = QStringLiteral("e.g. 203.0.113.10 or ssh.example.com");
const QString usernameLabel = QStringLiteral("SSH username");
const QString usernameHint = QStringLiteral("e.g. deploy");
const QString usernameCaptionPrefix = QStringLiteral("Username in address: ");
const QString portLabel = QStringLiteral("Port");
const QString portHint = QStringLiteral("22");
const QString displayNameLabel = QStringLiteral("Display name");
const QString displayNameHint = QStringLiteral("Staging API");
const QString groupLabel = QStringLiteral("Group");
const QString groupHint = QStringLiteral("Infrastructure");
const QString optionsText = QStringLiteral("Connection options");
const QString environmentLabel = QStringLiteral("Environment");
const QStringList environments = {QStringLiteral("Development"), QStringLiteral("Staging"),
                                  QStringLiteral("Production"), HostForm::unlabeled};
const QString identityLabel = QStringLiteral("SSH identity");
const QString settingsDefaultText = QStringLiteral("Settings default");
const QString passwordOnlyText = QStringLiteral("Password / verification");
const QString unknownKeyText = QStringLiteral("Key not on this device");
const QString tmuxTitle = QStringLiteral("Keep shell in tmux");
const QString tmuxSubtitle = QStringLiteral("Requires tmux on the server.");
const QString favoriteTitle = QStringLiteral("Favorite server");
const QString forgetText = QStringLiteral("Forget saved password");
const QString forgetDone = QStringLiteral("Saved password cleared for %1.");
const QString forgetFailed = QStringLiteral("Could not clear the saved password.");
const QString saveText = QStringLiteral("Save server");

constexpr int addressErrorLines = 3;
constexpr int usernameErrorLines = 3;
constexpr int portErrorLines = 2;
// Widths under this stack the paired fields: 439 puts them one above the other, 440 keeps them
// side by side.
constexpr int stackBelowWidth = 440;

// The identity choice "Settings default" stands for no key id at all, which an invalid variant
// keeps apart from the empty key id of "Password / verification".
QVariant keyChoice(const std::optional<QString>& keyId)
{
    // A present id gives a valid string variant, even when it is empty; a missing id gives an
    // invalid one. buildHost() reverses the mapping through isValid().
    return keyId ? QVariant(*keyId) : QVariant();
}

QPushButton* textButton(const QString& text, AppIcon icon, const QString& name)
{
    auto* button =
        new QPushButton(appIcon(icon, QColor::fromRgba(appTheme().palette.textButton)), text);
    button->setProperty("kind", QStringLiteral("text"));
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    // Narrow side padding lines the icon up with the edge of the fields below.
    button->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0 8px 0 6px; min-height: 40px; }"));
    return button;
}

// Starts one of the form's operations from a click or a key without waiting for it. Its failure
// is handed to `failed` (with the form, or null once the form is gone) and goes no further:
// nothing may escape into the event handler that started it.
template <typename Failed>
QCoro::Task<> runFromEvent(QPointer<HostForm> form, QCoro::Task<> (HostForm::*operation)(),
                           Failed failed)
{
    // The parameters live in the coroutine's frame, so form and failed stay usable after a
    // suspension. QCoro starts a task at once and lets it run on when the caller drops the
    // returned object, as the two callers do. The form must exist on entry.
    try {
        QCoro::Task<> running = (form.data()->*operation)();
        co_await std::move(running);
    } catch (const std::exception& error) {
        failed(form.data(), error);
    }
}

// The widgets have no parent yet; they get one when the returned layout is added to a layout that
// belongs to a widget. Top alignment keeps neighbours level when an error makes one field taller.
QHBoxLayout* row(std::initializer_list<std::pair<QWidget*, int>> widgets)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    for (const auto& [widget, stretch] : widgets)
        layout->addWidget(widget, stretch, Qt::AlignTop);
    return layout;
}

} // namespace

HostForm::HostForm(std::optional<Host> host, Mode mode, Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , m_host(std::move(host))
    , m_mode(mode)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("hostForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    buildFields(column);
    // Connected after buildFields() because fillIdentities() needs m_identity. It refills the key
    // choices whenever the workspace reports a change.
    if (m_workspace)
        connect(m_workspace, &Workspace::changed, this, &HostForm::fillIdentities);
    rebuild();
}

// Creates the controls in the order they appear. Some exist in one mode only: display name, group,
// favorite and the save button without quick connect, the options toggle with it, and the forget
// button only for an existing host outside quick connect. The other methods test such pointers
// before they use them, so new code must do the same.
void HostForm::buildFields(QVBoxLayout* column)
{
    m_guide = textButton(guideText, AppIcon::help, QStringLiteral("connectionGuideButton"));
    connect(m_guide, &QPushButton::clicked, this, [this] {
        emit guideRequested();
        openConnectionGuide(this);
    });
    auto* guideRow = row({{m_guide, 0}});
    guideRow->addStretch(1);
    column->addLayout(guideRow);

    // The rack glyph still reads as a server at a field's small icon size; the outline one
    // reads as a list there.
    m_address = new FormField(addressLabel, AppIcon::serverFilled);
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setCaption(addressCaption);
    m_address->setHint(addressHint);
    m_address->setErrorLines(addressErrorLines);
    m_address->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                                            Qt::ImhNoAutoUppercase);
    m_username = new FormField(usernameLabel, AppIcon::person);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setErrorLines(usernameErrorLines);
    m_port = new FormField(portLabel, AppIcon::number);
    m_port->setObjectName(QStringLiteral("portField"));
    m_port->setHint(portHint);
    m_port->setErrorLines(portErrorLines);
    m_port->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    for (FormField* field : {m_address, m_username, m_port}) {
        // Endpoints read best in the monospaced face, as everywhere else they are shown.
        field->input()->setFont(AppTheme::monoFont(15));
        field->setReadOnly(m_mode.lockEndpoint);
    }
    if (m_host) {
        m_address->setText(m_host->endpoint.host());
        m_username->setText(m_host->endpoint.username());
        // The default port stays blank and shows only as the hint: 22 leaves the field empty, 2222
        // is written out.
        if (m_host->endpoint.port() != 22)
            m_port->setText(QString::number(m_host->endpoint.port()));
    }
    column->addWidget(m_address);
    column->addLayout(row({{m_username, 3}, {m_port, 2}}));

    if (!m_mode.quickConnect) {
        m_label = new FormField(displayNameLabel);
        m_label->setObjectName(QStringLiteral("displayNameField"));
        m_label->setHint(displayNameHint);
        m_group = new FormField(groupLabel);
        m_group->setObjectName(QStringLiteral("groupField"));
        m_group->setHint(groupHint);
        if (m_host) {
            m_label->setText(m_host->label);
            m_group->setText(m_host->group);
        }
        QHBoxLayout* names = row({{m_label, 1}, {m_group, 1}});
        // Kept in m_pairs so that resizeEvent() can stack them. The username and port row is left
        // out and stays side by side at any width.
        m_pairs.append(names);
        column->addLayout(names);
    } else {
        m_optionsToggle =
            textButton(optionsText, AppIcon::expandMore, QStringLiteral("connectionOptionsToggle"));
        // The chevron follows the words, as on a disclosure.
        m_optionsToggle->setLayoutDirection(Qt::RightToLeft);
        connect(m_optionsToggle, &QPushButton::clicked, this,
                [this] { setOptionsExpanded(!m_optionsExpanded); });
        auto* toggleRow = row({{m_optionsToggle, 0}});
        toggleRow->addStretch(1);
        column->addLayout(toggleRow);
    }

    m_options = new QWidget;
    m_options->setObjectName(QStringLiteral("connectionOptions"));
    m_options->setAttribute(Qt::WA_TranslucentBackground);
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(14);
    m_environment = new DropDown(environmentLabel);
    m_environment->setObjectName(QStringLiteral("environmentChoice"));
    const QString environment = m_host ? m_host->environment : unlabeled;
    for (const QString& choice : environments)
        m_environment->addChoice(choice, choice);
    // A value the form does not offer is kept as an extra choice, so an untouched form keeps it.
    if (!environments.contains(environment))
        m_environment->addChoice(environment, environment);
    m_environment->select(environment);
    m_identity = new DropDown(identityLabel);
    m_identity->setObjectName(QStringLiteral("identityChoice"));
    fillIdentities();
    QHBoxLayout* choices = row({{m_environment, 1}, {m_identity, 1}});
    m_pairs.append(choices);
    options->addLayout(choices);

    m_tmux = new SwitchRow(tmuxTitle, tmuxSubtitle);
    m_tmux->setObjectName(QStringLiteral("tmuxSwitch"));
    m_tmux->setChecked(m_host && m_host->tmux);
    auto* switches = new PanelRows({m_tmux});
    if (!m_mode.quickConnect) {
        m_favorite = new SwitchRow(favoriteTitle);
        m_favorite->setObjectName(QStringLiteral("favoriteSwitch"));
        m_favorite->setChecked(m_host && m_host->favorite);
        switches->addRow(m_favorite);
    }
    options->addWidget(switches);
    column->addWidget(m_options);
    // Set only after the block has its parent: showing a parentless widget would open it as a
    // window of its own.
    m_options->setVisible(!m_mode.quickConnect);

    if (!m_mode.quickConnect) {
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 4, 0, 0);
        actions->setSpacing(12);
        if (m_host) {
            m_forget = textButton(forgetText, AppIcon::deleteOutline,
                                  QStringLiteral("forgetPasswordButton"));
            connect(m_forget, &QPushButton::clicked, this, &HostForm::startForget);
            actions->addWidget(m_forget);
        }
        actions->addStretch(1);
        m_submit = new QPushButton(
            appIcon(AppIcon::bookmarkAdd, QColor::fromRgba(appTheme().palette.onAccent)), saveText);
        m_submit->setObjectName(QStringLiteral("hostFormSubmit"));
        m_submit->setAccessibleName(saveText);
        m_submit->setProperty("kind", QStringLiteral("filled"));
        m_submit->setCursor(Qt::PointingHandCursor);
        m_submit->setIconSize(QSize(20, 20));
        connect(m_submit, &QPushButton::clicked, this, &HostForm::requestSubmit);
        actions->addWidget(m_submit);
        column->addLayout(actions);
    }
    column->addStretch(1);

    // The controls inside the labelled wrappers are what tests and screen readers reach.
    for (FormField* field : {m_address, m_username, m_port, m_label, m_group}) {
        if (field)
            field->input()->setObjectName(field->objectName() + QStringLiteral("Input"));
    }
    for (DropDown* choice : {m_environment, m_identity})
        choice->box()->setObjectName(choice->objectName() + QStringLiteral("Box"));

    // Connected after the prefill above, so setting the stored values runs no handler; the
    // constructor calls rebuild() once instead.
    connect(m_address->input(), &QLineEdit::textChanged, this, &HostForm::addressEdited);
    connect(m_username->input(), &QLineEdit::textChanged, this, &HostForm::clearError);
    connect(m_port->input(), &QLineEdit::textChanged, this, &HostForm::clearError);
    // For example, deploy@host submits at once, while host alone moves on to the username.
    connect(m_address->input(), &QLineEdit::returnPressed, this, [this] {
        // With the user name already in the address, the address alone is enough to go.
        if (addressUsername(m_address->text()))
            requestSubmit();
        else
            advanceFrom(m_address);
    });
    for (FormField* field : {m_username, m_port}) {
        connect(field->input(), &QLineEdit::returnPressed, this, [this, field] {
            if (m_mode.quickConnect)
                requestSubmit();
            else
                advanceFrom(field);
        });
    }
    for (FormField* field : {m_label, m_group}) {
        if (field)
            connect(field->input(), &QLineEdit::returnPressed, this,
                    [this, field] { advanceFrom(field); });
    }
}

void HostForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Side by side, two drop-downs or names would be cut short in a narrow window.
    const QBoxLayout::Direction direction =
        width() < stackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (QBoxLayout* pair : std::as_const(m_pairs)) {
        if (pair->direction() != direction)
            pair->setDirection(direction);
    }
}

// Rebuilds the key choices from the workspace without losing what is selected. It runs once from
// buildFields() and again on Workspace::changed, so the current value is read before the box is
// cleared. An empty box marks the first run, which takes the host's key id instead.
void HostForm::fillIdentities()
{
    const QVariant current = m_identity->box()->count() > 0
                                 ? m_identity->value()
                                 : keyChoice(m_host ? m_host->keyId : std::nullopt);
    // Refilling moves the current index several times; blocked, the box does not report those
    // steps as choices.
    QSignalBlocker quiet(m_identity->box());
    m_identity->clear();
    m_identity->addChoice(settingsDefaultText, keyChoice(std::nullopt));
    m_identity->addChoice(passwordOnlyText, keyChoice(QString(QLatin1String(""))));
    if (m_workspace) {
        for (const KeyInfo& key : m_workspace->keys())
            m_identity->addChoice(key.name, keyChoice(key.id));
    }
    // A key id naming no stored key stays a choice of its own, so an untouched form keeps it.
    const std::optional<QString> original = m_host ? m_host->keyId : std::nullopt;
    // select() also moves the selection to the original key here; the select(current) calls below
    // put it back.
    if (original && !m_identity->select(keyChoice(original)))
        m_identity->addChoice(unknownKeyText, keyChoice(original));
    // Needed when the chosen key vanished while the form was open. Say the host was stored with k1
    // and the user had picked k2: if neither is in the workspace now, both get an entry of their
    // own. If the two are the same, the entry added above already matches and no second one
    // appears.
    if (!m_identity->select(current) && current.isValid())
        m_identity->addChoice(unknownKeyText, current);
    m_identity->select(current);
    m_identity->box()->update();
}

// Runs rebuild() even without an error, since the username caption and hint follow the address on
// every change.
void HostForm::addressEdited()
{
    m_error.reset();
    rebuild();
}

// An edit to the username or port drops the error whichever field it belongs to, because the three
// are parsed together. Without an error rebuild() would have nothing new to show, so it stops
// early.
void HostForm::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    rebuild();
}

// Derives the display from the address text and m_error, so it can be called any number of times.
// For deploy@host the username field gets the caption "Username in address: deploy" and the hint
// deploy; without a name the caption goes and the usual hint returns.
void HostForm::rebuild()
{
    const std::optional<QString> inAddress = addressUsername(m_address->text());
    m_username->setCaption(inAddress ? usernameCaptionPrefix + *inAddress : QString());
    m_username->setHint(inAddress ? *inAddress : usernameHint);
    showError();
}

void HostForm::showError()
{
    // Visits all three fields, so an error that moved from one to another is cleared from the
    // first. Fields without the error get an empty text, which lets their caption return.
    for (const EndpointField field :
         {EndpointField::address, EndpointField::username, EndpointField::port}) {
        const bool here = m_error && m_error->field() == field;
        fieldFor(field)->showError(here ? m_error->message() : QString());
    }
}

// Walks address, username, port, display name, group, environment; where the name fields do not
// exist, port leads straight to environment.
void HostForm::advanceFrom(FormField* field)
{
    QWidget* next = nullptr;
    if (field == m_address)
        next = m_username;
    else if (field == m_username)
        next = m_port;
    else if (field == m_port)
        next = m_label ? static_cast<QWidget*>(m_label) : m_environment;
    else if (field == m_label)
        next = m_group;
    else if (field == m_group)
        next = m_environment;
    // With the options collapsed the environment choice is hidden, and focus stays where it is.
    if (next && next->isVisibleTo(this))
        next->setFocus(Qt::TabFocusReason);
}

void HostForm::setOptionsExpanded(bool expanded)
{
    m_optionsExpanded = expanded;
    m_options->setVisible(expanded);
    if (m_optionsToggle) {
        m_optionsToggle->setIcon(appIcon(expanded ? AppIcon::expandLess : AppIcon::expandMore,
                                         QColor::fromRgba(appTheme().palette.textButton)));
        m_optionsToggle->setAccessibleDescription(expanded ? QStringLiteral("Expanded")
                                                           : QStringLiteral("Collapsed"));
    }
}

void HostForm::revealAndFocus(FormField* field)
{
    field->input()->setFocus(Qt::OtherFocusReason);
    // The Save button can be far below the field in a short window; the message must be seen.
    for (QWidget* widget = field->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(widget)) {
            // The error text has just changed the heights, and Qt would otherwise lay them out
            // later. Activating the layout now lets the scroll below use the new positions; the 24
            // leaves some room above and below the field.
            area->widget()->layout()->activate();
            area->ensureWidgetVisible(field, 0, 24);
            break;
        }
    }
}

FormField* HostForm::fieldFor(EndpointField field) const
{
    switch (field) {
    case EndpointField::address:
        return m_address;
    case EndpointField::username:
        return m_username;
    case EndpointField::port:
        return m_port;
    }
    return m_address;
}

// Takes what stands before the last @, so a@b@host gives a@b. With no @ the index is -1 and with
// only a leading one it is 0; neither holds a name, so both give nullopt. The text is not trimmed.
std::optional<QString> HostForm::addressUsername(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 1)
        return std::nullopt;
    return address.left(at);
}

// Reads the controls into a Host; the endpoint comes in already parsed. An edited host keeps its
// id, a new one gets a fresh id on each call. Controls absent in quick connect give an empty label
// and group and no favorite.
Host HostForm::buildHost(const Endpoint& endpoint) const
{
    Host host{.id = m_host ? m_host->id : newId(), .endpoint = endpoint};
    host.label = m_label ? m_label->text().trimmed() : QString();
    host.group = m_group ? m_group->text().trimmed() : QString();
    host.environment = m_environment->value().toString();
    const QVariant key = m_identity->value();
    host.keyId = key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt;
    host.favorite = m_favorite ? m_favorite->isChecked() : false;
    host.tmux = m_tmux->isChecked();
    return host;
}

// Runs one save at a time. Bad input is shown in the form and ends the run normally, while a
// failed save is thrown to the caller, which logs and reports it.
QCoro::Task<> HostForm::submit()
{
    if (m_submitting)
        co_return;
    std::optional<Endpoint> endpoint;
    try {
        endpoint = Endpoint::parse(m_address->text(), m_username->text(), m_port->text());
    } catch (const EndpointInputError& error) {
        // Order matters: rebuild() puts the message under the field, and only then can
        // revealAndFocus() scroll to its full height.
        m_error = error;
        rebuild();
        revealAndFocus(fieldFor(error.field()));
        co_return;
    }
    // A snapshot: typing during the save changes neither what is stored nor what is emitted.
    const Host host = buildHost(*endpoint);
    if (!m_mode.quickConnect) {
        if (!m_workspace)
            throw ScopeMissing(QStringLiteral("The host form has no workspace to save to."));
        // Looked up before the wait, because afterwards the form may be gone and can no longer be
        // used to search.
        Scope* scope = Scope::find(this);
        QPointer<SessionBook> book = scope ? scope->book() : nullptr;
        QPointer<HostForm> self(this);
        m_submitting = true;
        try {
            co_await m_workspace->saveHost(host);
        } catch (...) {
            // The workspace has taken the Host back out of memory; the open sessions keep
            // their profile and the form stays open, with what was typed, for another try.
            if (self)
                m_submitting = false;
            throw;
        }
        // Comes before the check on the form: the Host is stored by now, so open sessions take the
        // new profile even when the form closed meanwhile.
        if (book)
            book->updateProfile(host);
        if (!self)
            co_return;
        m_submitting = false;
    }
    // The form is alive here: a save has just checked it, and quick connect never suspended.
    emit submitted(host);
}

void HostForm::requestSubmit()
{
    runFromEvent(this, &HostForm::submit, [](HostForm* form, const std::exception& error) {
        // The form stays open, as it was, for another try, and says why the server was not saved.
        qCWarning(lcHostForm) << "Saving the server failed:" << error.what();
        // The form may have closed during the save; then the log is the only trace.
        if (form)
            message(form, writeFailureText(error));
    });
}

// The id of the stored password needs a fingerprint as well as the endpoint, so the trusted
// entries are read first to find it.
QCoro::Task<> HostForm::forgetSavedPassword()
{
    if (!m_host || !m_workspace)
        co_return;
    // The Host as it was opened, not what the fields hold now.
    const Endpoint endpoint = m_host->endpoint;
    QPointer<HostForm> self(this);
    QPointer<Workspace> workspace = m_workspace;
    const QList<TrustedHost> entries = co_await workspace->trust().entries();
    const QString trustId = endpoint.trustId();
    for (const TrustedHost& entry : entries) {
        if (entry.trustId != trustId || !workspace)
            continue;
        // Writing nullopt in place of a value is what clears the password; the first matching
        // entry ends the search.
        co_await workspace->vault().write(endpoint.passwordId(entry.fingerprint), std::nullopt);
        break;
    }
    if (!self)
        co_return;
    message(this, forgetDone.arg(endpoint.display()));
}

void HostForm::startForget()
{
    runFromEvent(this, &HostForm::forgetSavedPassword,
                 [](HostForm* form, const std::exception& error) {
                     // Saying "cleared" after a failed delete would leave the user trusting a
                     // password that is still stored.
                     qCWarning(lcHostForm) << "Clearing a saved password failed:" << error.what();
                     if (form)
                         message(form, forgetFailed);
                 });
}

// Gives nullopt when the context has no navigator or the page closes without a Host. Without a
// scope the page still opens, with a null workspace.
QCoro::Task<std::optional<Host>> editHost(QWidget* context, std::optional<Host> host,
                                          bool lockEndpoint)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    Scope* scope = Scope::find(context);
    auto* page =
        new HostFormPage(std::move(host), lockEndpoint, scope ? scope->workspace() : nullptr);
    const Completion<std::optional<Host>> closed = page->closed();
    navigator->push(page);
    const std::optional<Host> result = co_await closed;
    co_return result;
}

QCoro::Task<std::optional<Host>> showQuickConnect(QWidget* context)
{
    QWidget* host = Navigator::hostFor(context);
    if (!host)
        co_return std::nullopt;
    Scope* scope = Scope::find(context);
    auto* dialog = new QuickConnectDialog(scope ? scope->workspace() : nullptr);
    const Completion<std::any> closed = dialog->closed();
    dialog->open(host);
    const std::any result = co_await closed;
    // The pointer form of any_cast returns null instead of throwing when the dialog closed with no
    // value or one of another type; both count as no choice.
    if (const auto* chosen = std::any_cast<Host>(&result))
        co_return *chosen;
    co_return std::nullopt;
}

} // namespace mirun::ui
