#pragma once

// The one form through which a server profile is typed in: as a page to add or edit a saved
// server (optionally with the endpoint locked, to save a running session's server), and as the
// Quick Connect dialog that only returns the Host.

#include "core/models/endpoint.h"
#include "core/models/host.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace mirun {
class Workspace;
} // namespace mirun

namespace mirun::ui {

class DropDown;
class FormField;
class SwitchRow;

// Pushes the form as a page; completes with the Host the page was closed with, or none when the
// user left it.
QCoro::Task<std::optional<Host>> editHost(QWidget* context, std::optional<Host> host = std::nullopt,
                                          bool lockEndpoint = false);
// Shows the form as the Quick Connect dialog; completes with the Host (not saved) or none.
QCoro::Task<std::optional<Host>> showQuickConnect(QWidget* context);

// The fields of a server profile and what submitting them does. The page and the Quick Connect
// dialog place it; it parses what was typed into an Endpoint, shows a parse error under the
// field it concerns, and builds the Host. On the page it saves the Host to the workspace and
// hands it to the open sessions before it reports it; in quick-connect mode it only reports it.
class HostForm : public QWidget {
    Q_OBJECT

public:
    static inline const QString settingsDefaultKey = QStringLiteral("default");
    static inline const QString unlabeled = QStringLiteral("Unlabeled");

    struct Mode {
        bool quickConnect = false;
        bool lockEndpoint = false;
    };

    // The workspace gives the key choices and, on the page, takes the saved Host; the session
    // book is found through the scope when the form is submitted.
    HostForm(std::optional<Host> host, Mode mode, Workspace* workspace, QWidget* parent = nullptr);

    bool quickConnect() const { return m_mode.quickConnect; }
    const std::optional<Host>& host() const { return m_host; }

    // Parses, builds the Host and (on the page) saves it, then emits submitted. An endpoint
    // error stays on the form with the focus on its field. A failed workspace write propagates
    // to the caller and leaves the form open.
    QCoro::Task<> submit();
    // Runs submit from a button or key, keeping any failure inside the form.
    void requestSubmit();
    // Deletes the password saved for the edited Host's endpoint on this device and says so.
    QCoro::Task<> forgetSavedPassword();
    // Drops the endpoint error, if one is shown.
    void clearError();
    const std::optional<EndpointInputError>& endpointError() const { return m_error; }

    FormField* addressField() const { return m_address; }
    FormField* usernameField() const { return m_username; }
    FormField* portField() const { return m_port; }
    FormField* labelField() const { return m_label; }
    FormField* groupField() const { return m_group; }
    DropDown* environmentChoice() const { return m_environment; }
    DropDown* identityChoice() const { return m_identity; }
    SwitchRow* tmuxSwitch() const { return m_tmux; }
    SwitchRow* favoriteSwitch() const { return m_favorite; }
    QPushButton* guideButton() const { return m_guide; }
    QPushButton* optionsToggle() const { return m_optionsToggle; }
    QPushButton* forgetButton() const { return m_forget; }
    // The page's "Save server" button; the dialog holds its own "Connect" button.
    QPushButton* submitButton() const { return m_submit; }
    bool optionsExpanded() const { return m_optionsExpanded; }

    // The user name written before the last "@" of the address, when there is one at
    // position 1 or later.
    static std::optional<QString> addressUsername(const QString& address);

signals:
    void submitted(const mirun::Host& host);
    // The connection guide is about to be opened from the form.
    void guideRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFields(QVBoxLayout* column);
    void fillIdentities();
    void addressEdited();
    void rebuild();
    void showError();
    void advanceFrom(FormField* field);
    void setOptionsExpanded(bool expanded);
    FormField* fieldFor(EndpointField field) const;
    // Focuses the field and scrolls it into view.
    void revealAndFocus(FormField* field);
    Host buildHost(const Endpoint& endpoint) const;
    void startForget();

    std::optional<Host> m_host;
    Mode m_mode;
    QPointer<Workspace> m_workspace;
    std::optional<EndpointInputError> m_error;
    bool m_optionsExpanded = false;
    bool m_submitting = false;

    QPushButton* m_guide = nullptr;
    FormField* m_address = nullptr;
    FormField* m_username = nullptr;
    FormField* m_port = nullptr;
    FormField* m_label = nullptr;
    FormField* m_group = nullptr;
    QPushButton* m_optionsToggle = nullptr;
    QWidget* m_options = nullptr;
    DropDown* m_environment = nullptr;
    DropDown* m_identity = nullptr;
    SwitchRow* m_tmux = nullptr;
    SwitchRow* m_favorite = nullptr;
    QPushButton* m_forget = nullptr;
    QPushButton* m_submit = nullptr;
    // Rows of two fields that stack in a narrow form.
    QList<QBoxLayout*> m_pairs;
};

} // namespace mirun::ui
