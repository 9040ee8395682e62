#pragma once

#include "ui/common/modal_route.h"

class QBoxLayout;

namespace mirun {
class Workspace;
} // namespace mirun

namespace mirun::ui {

class HostForm;

// The host form as the Quick Connect dialog: it only returns the Host (closing with it as its
// result) and saves nothing. The Connect button stays in view below the scrolling fields while
// the dialog has room for it; in a very short window it scrolls with the fields.
class QuickConnectDialog : public ModalRoute {
    Q_OBJECT

public:
    // Below this height the button joins the fields in the scrolling body.
    static constexpr int minimumHeightForFixedButton = 90;

    explicit QuickConnectDialog(Workspace* workspace);

    HostForm* form() const { return m_form; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Whether the Connect button stands below the scrolling fields rather than among them.
    bool buttonFixed() const { return m_buttonFixed; }

protected:
    QWidget* initialFocus() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();
    void stepAsideForGuide();

    HostForm* m_form;
    QPushButton* m_cancel;
    QPushButton* m_connect;
    QBoxLayout* m_actionRow = nullptr;
    bool m_buttonFixed = true;
    QMetaObject::Connection m_guideWatch;
};

} // namespace mirun::ui
