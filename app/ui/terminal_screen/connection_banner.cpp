/*
 * Shows a tab's connection state in one of two forms, a strip or a host-key alert panel. setTab
 * chooses the form from the tab's status and stored failure and records it in m_hostKey, which the
 * text accessors, reconnectButton and paintEvent then follow. Both Reconnect buttons raise the
 * same signal, so a listener need not know which form is showing. The panel's height comes from
 * its contents and the window's height, so fitToWindow must run again when either changes.
 */
#include "ui/terminal_screen/connection_banner.h"

#include "core/sessions/session_tab.h"
#include "core/ssh/connection_failures.h"
#include "core/trust/trust_failures.h"
#include "ui/appearance/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString hostKeyTitle = QStringLiteral("Host key changed");
const QString hostKeySentence =
    QStringLiteral("Connection blocked before authentication. Verify the new fingerprint with your "
                   "administrator before updating "
                   "Trusted hosts.");
const QString reconnectText = QStringLiteral("Reconnect");

// An exception_ptr can only be inspected by rethrowing it. A match is copied into the caller's
// holder, and the returned pointer points into that copy, so it is valid only as long as the
// holder lives. Gives null when there is no failure or it is of another type.
const HostKeyChanged* hostKeyChange(const std::exception_ptr& failure,
                                    std::optional<HostKeyChanged>& holder)
{
    if (!failure)
        return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const HostKeyChanged& changed) {
        holder.emplace(changed);
        return &*holder;
    } catch (...) {
        return nullptr;
    }
}

// The button has no parent yet; the layout it is added to hands it to the widget that owns that
// layout.
QPushButton* makeReconnectButton(const QString& name, const QString& kind)
{
    auto* button = new QPushButton(reconnectText);
    button->setObjectName(name);
    button->setAccessibleName(reconnectText);
    // A dynamic property that style sheets can select on. It is set before the button is first
    // shown, because a later change would not restyle it by itself.
    button->setProperty("kind", kind);
    button->setCursor(Qt::PointingHandCursor);
    // The terminal keeps the keys while its connection starts again.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { min-height: 34px; }"));
    return button;
}

// Gives the #AARRGGBB form that Qt style sheets accept, alpha included: 0xFF0B0C0E becomes
// "#ff0b0c0e".
QString css(QRgb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb);
}

} // namespace

ConnectionBanner::ConnectionBanner(QWidget* parent)
    : QWidget(parent)
    , m_strip(new QWidget)
    , m_stripText(new QLabel)
    , m_stripReconnect(
          makeReconnectButton(QStringLiteral("bannerReconnect"), QStringLiteral("text")))
    , m_panel(new QScrollArea)
    , m_panelTitle(new QLabel(hostKeyTitle))
    , m_panelFingerprints(new QLabel)
    , m_panelSentence(new QLabel(hostKeySentence))
    , m_panelReconnect(
          makeReconnectButton(QStringLiteral("hostKeyReconnect"), QStringLiteral("outlined")))
{
    setObjectName(QStringLiteral("connectionBanner"));
    const AppTheme& theme = appTheme();

    m_stripText->setObjectName(QStringLiteral("bannerText"));
    // A label guesses the format by default; plain text shows host names and failure messages
    // literally, even if they contain markup.
    m_stripText->setTextFormat(Qt::PlainText);
    m_stripText->setWordWrap(true);
    m_stripText->setFont(AppTheme::uiFont(13));
    m_stripText->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.palette.text)));
    auto* stripRow = new QHBoxLayout(m_strip);
    stripRow->setContentsMargins(20, 6, 12, 6);
    stripRow->setSpacing(12);
    stripRow->addWidget(m_stripText, 1);
    stripRow->addWidget(m_stripReconnect);
    m_strip->setMinimumHeight(44);

    m_panelTitle->setObjectName(QStringLiteral("hostKeyTitle"));
    m_panelTitle->setFont(AppTheme::uiFont(16, QFont::Bold));
    m_panelTitle->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.palette.error)));
    m_panelFingerprints->setObjectName(QStringLiteral("hostKeyFingerprints"));
    // Plain text also keeps the line break and the runs of spaces that setTab puts between the
    // fingerprints.
    m_panelFingerprints->setTextFormat(Qt::PlainText);
    m_panelFingerprints->setFont(AppTheme::monoFont(12));
    m_panelFingerprints->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                 Qt::TextSelectableByKeyboard);
    m_panelFingerprints->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.palette.text)));
    m_panelSentence->setObjectName(QStringLiteral("hostKeySentence"));
    m_panelSentence->setWordWrap(true);
    m_panelSentence->setFont(AppTheme::uiFont(14));
    m_panelSentence->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.palette.mutedText)));

    auto* panelBody = new QWidget;
    panelBody->setObjectName(QStringLiteral("hostKeyPanel"));
    auto* panelColumn = new QVBoxLayout(panelBody);
    panelColumn->setContentsMargins(20, 14, 20, 12);
    panelColumn->setSpacing(8);
    panelColumn->addWidget(m_panelTitle);
    panelColumn->addWidget(m_panelFingerprints);
    panelColumn->addWidget(m_panelSentence);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(m_panelReconnect);
    actionRow->addStretch(1);
    panelColumn->addLayout(actionRow);
    m_panel->setObjectName(QStringLiteral("hostKeyScroll"));
    m_panel->setWidget(panelBody);
    // The body follows the width of the scroll area, so the sentence wraps instead of running out
    // of sight, as there is no horizontal scroll bar.
    m_panel->setWidgetResizable(true);
    m_panel->setFrameShape(QFrame::NoFrame);
    m_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panel->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns auto-fill on for its widget, so this has to come after it.
    // With either fill left on, the alert background from paintEvent would be covered.
    panelBody->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_strip);
    column->addWidget(m_panel);
    // Matches the initial m_hostKey of false: the strip is the form in use until setTab decides
    // otherwise.
    m_panel->hide();

    connect(m_stripReconnect, &QPushButton::clicked, this, &ConnectionBanner::reconnectRequested);
    connect(m_panelReconnect, &QPushButton::clicked, this, &ConnectionBanner::reconnectRequested);
}

void ConnectionBanner::setTab(const SessionTab& tab)
{
    // Declared here so that the copy behind the changed pointer lives until the fingerprints have
    // been read.
    std::optional<HostKeyChanged> holder;
    // The failure counts as a host-key change only while offline, so a tab that is connecting
    // again shows the strip even if it still holds the old failure.
    const HostKeyChanged* changed =
        tab.status() == SessionStatus::offline ? hostKeyChange(tab.error(), holder) : nullptr;
    m_hostKey = changed != nullptr;
    if (changed) {
        m_panelFingerprints->setText(QStringLiteral("Remembered  ") + changed->remembered() +
                                     QLatin1Char('\n') + QStringLiteral("Presented     ") +
                                     changed->presented());
    } else if (tab.status() == SessionStatus::connecting) {
        m_stripText->setText(QStringLiteral("Connecting to ") + tab.host().endpoint.authority() +
                             QStringLiteral("…"));
    } else {
        // "Shell disconnected" when the shell simply ended.
        m_stripText->setText(connectionBannerText(tab.error()));
    }
    // While connecting there is nothing to restart, so the strip then has no button.
    m_stripReconnect->setVisible(!m_hostKey && tab.status() == SessionStatus::offline);
    m_strip->setVisible(!m_hostKey);
    m_panel->setVisible(m_hostKey);
    // Runs after the fingerprints are set, because the panel's wanted height depends on them.
    fitToWindow();
    updateGeometry();
    update();
}

QString ConnectionBanner::text() const
{
    return m_hostKey ? m_panelTitle->text() : m_stripText->text();
}

QString ConnectionBanner::fingerprints() const
{
    return m_hostKey ? m_panelFingerprints->text() : QString();
}

QPushButton* ConnectionBanner::reconnectButton() const
{
    // Follows the form in use, but the strip's button is returned even while it is hidden.
    return m_hostKey ? m_panelReconnect : m_stripReconnect;
}

void ConnectionBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height set here does not depend on the banner's own size, so the resize it may cause
    // settles instead of repeating.
    fitToWindow();
}

void ConnectionBanner::fitToWindow()
{
    const int windowHeight = window() ? window()->height() : 0;
    // In a window 1000 high the limit is 380: a body wanting 300 gets 300, one wanting 500 gets
    // 380 and scrolls. Without a usable window height there is no limit.
    const int limit = windowHeight > 0 ? int(windowHeight * panelHeightShare) : QWIDGETSIZE_MAX;
    const int wanted = m_panel->widget()->sizeHint().height();
    m_panel->setFixedHeight(qMin(wanted, limit));
}

void ConnectionBanner::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    if (m_hostKey) {
        // The panel reads as an alert: a faint error wash with an edge in the error colour.
        painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainerHighest));
        QColor wash = QColor::fromRgba(theme.palette.error);
        // 18 of 255 is about 7 percent opacity, so the base fill has to be painted first for the
        // wash to tint it.
        wash.setAlpha(18);
        painter.fillRect(rect(), wash);
        painter.fillRect(QRect(0, 0, 3, height()), QColor::fromRgba(theme.palette.error));
    } else {
        painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainerHighest));
    }
}

} // namespace mirun::ui
