#pragma once

#include "core/models/host.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/completion.h"

#include <optional>

namespace mirun {
class Workspace;
} // namespace mirun

namespace mirun::ui {

class HostForm;

// The host form as a full page: "Add Server" for a new server, "Server profile" for a saved
// one (or a running session's, with its endpoint locked). The fields stand in a centred
// column that scrolls. The page closes itself with the saved Host; leaving it any other way
// (back, or the page going away) closes it with none. When it first shows, the keys go to the
// first field the user can type in, not to the back button.
class HostFormPage : public AppBarPage {
    Q_OBJECT

public:
    static constexpr int maximumColumnWidth = 640;

    HostFormPage(std::optional<Host> host, bool lockEndpoint, Workspace* workspace,
                 QWidget* parent = nullptr);
    ~HostFormPage() override;

    HostForm* form() const { return m_form; }
    Completion<std::optional<Host>> closed() const { return m_closed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void close(const Host& host);

    HostForm* m_form;
    Completion<std::optional<Host>> m_closed;
    bool m_focusGiven = false;
};

} // namespace mirun::ui
