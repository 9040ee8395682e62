/*
 * Wraps a HostForm in a modal dialog and adds the Cancel and Connect actions around it. Connect
 * only asks the form to submit; the dialog finishes with a Host once the form emits submitted, so
 * input the form rejects leaves it open. Each resize may move the Connect button between the
 * action row and the scrolling body. When the form asks for the guide, the dialog hides and
 * watches the navigator's page depth to know when to return.
 */
#include "ui/host_form/quick_connect_dialog.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/navigator.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <any>

namespace mirun::ui {
namespace {

const QString dialogTitle = QStringLiteral("Quick Connect");
const QString subtitle = QStringLiteral("Open a shell now. Save the server from your session.");
const QString connectText = QStringLiteral("Connect");

// The box layout under `root` that holds `widget`, searched through nested layouts.
QBoxLayout* layoutHolding(QLayout* root, QWidget* widget)
{
    // Items that are widgets or spacers give a null layout in the recursion below, and this check
    // ends those branches.
    if (!root)
        return nullptr;
    // indexOf sees direct items only, hence the recursion. A holder that is not a box layout casts
    // to null, and the caller's search goes on.
    if (root->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout*>(root);
    for (int index = 0; index < root->count(); ++index) {
        if (QBoxLayout* found = layoutHolding(root->itemAt(index)->layout(), widget))
            return found;
    }
    return nullptr;
}

} // namespace

QuickConnectDialog::QuickConnectDialog(Workspace* workspace)
    : ModalRoute(dialogTitle)
    , m_form(new HostForm(std::nullopt, {.quickConnect = true, .lockEndpoint = false}, workspace))
{
    setObjectName(QStringLiteral("quickConnectDialog"));
    auto* note = new QLabel(subtitle);
    note->setObjectName(QStringLiteral("quickConnectSubtitle"));
    note->setWordWrap(true);
    note->setFont(AppTheme::uiFont(14));
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    note->setPalette(palette);
    bodyLayout()->setSpacing(10);
    bodyLayout()->addWidget(note);
    bodyLayout()->addWidget(m_form);

    // A visible way out besides Escape and a click beside the dialog.
    m_cancel = addAction(QStringLiteral("Cancel"), QStringLiteral("text"));
    m_cancel->setObjectName(QStringLiteral("quickConnectCancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, &QuickConnectDialog::dismiss);
    m_connect = addAction(connectText, QStringLiteral("filled"));
    m_connect->setObjectName(QStringLiteral("hostFormSubmit"));
    m_connect->setAccessibleName(connectText);
    m_connect->setIcon(appIcon(AppIcon::terminal, QColor::fromRgba(appTheme().palette.onAccent)));
    m_connect->setIconSize(QSize(20, 20));
    m_connect->setCursor(Qt::PointingHandCursor);
    // The row can be found only after addAction has placed the button. Until then m_actionRow is
    // null and placeButton does nothing.
    m_actionRow = layoutHolding(card()->layout(), m_connect);

    connect(m_connect, &QPushButton::clicked, m_form, &HostForm::requestSubmit);
    connect(m_form, &HostForm::submitted, this, [this](const Host& host) { finish(host); });
    connect(m_form, &HostForm::guideRequested, this, &QuickConnectDialog::stepAsideForGuide);
}

QWidget* QuickConnectDialog::initialFocus() const
{
    return m_form->addressField()->input();
}

void QuickConnectDialog::resizeEvent(QResizeEvent* event)
{
    ModalRoute::resizeEvent(event);
    placeButton();
}

void QuickConnectDialog::placeButton()
{
    const bool fixed = card()->height() >= minimumHeightForFixedButton;
    // Acts only when the limit is crossed. Shrinking the card from 120 to 80 moves the button into
    // the body; a further resize to 85 changes nothing.
    if (fixed == m_buttonFixed || !m_actionRow)
        return;
    m_buttonFixed = fixed;
    // Moving the button between the two layouts reparents it; its focus and connections stay.
    if (fixed)
        m_actionRow->addWidget(m_connect);
    else
        bodyLayout()->addWidget(m_connect, 0, Qt::AlignRight);
}

void QuickConnectDialog::stepAsideForGuide()
{
    // The guide is a page, and pages lie under dialogs: the dialog steps aside while it is
    // read and comes back, with what was typed, when the guide is left.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Taken before the guide is pushed. With depth 1, the guide's push gives 2 and is ignored, and
    // the return to 1 brings the dialog back.
    const int depth = navigator->depth();
    hide();
    // Drops the watch of an earlier request, so one page change cannot show the dialog twice.
    disconnect(m_guideWatch);
    m_guideWatch = connect(navigator, &Navigator::pagesChanged, this, [this, navigator, depth] {
        if (navigator->depth() > depth)
            return;
        // The watch serves once; later page changes must not raise the dialog again.
        disconnect(m_guideWatch);
        show();
        raise();
        takeFocus();
    });
}

} // namespace mirun::ui
