/*
 * Builds a session card's widgets, paints its rounded panel and turns a click or key press into a
 * call of the open callback. The constructor makes the children, then refresh() copies the tab's
 * status, name, endpoint and environment into them. A compact card has an artwork child floating
 * outside the layout: a resize or a new text scale runs updateArt(), which decides whether it
 * shows, and placeArt() then puts it against the upper part. A full card has a shell preview
 * instead, so m_art and m_preview are never both set.
 */
#include "ui/session_card/session_card.h"

#include "core/sessions/session_tab.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/env_label.h"
#include "ui/common/status_dot.h"
#include "ui/server_art/server_art.h"
#include "ui/session_card/elided_label.h"
#include "ui/session_card/shell_preview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString connectingText = QStringLiteral("Connecting");
const QString connectedText = QStringLiteral("Connected");
const QString disconnectedText = QStringLiteral("Disconnected");
const QString openTerminalText = QStringLiteral("Open terminal");

constexpr int padding = 16;
constexpr int compactStatusGap = 9;
constexpr int fullStatusGap = 10;
constexpr int previewGap = 13;
constexpr int dotSize = 8;
constexpr int iconSize = 26;
// How far the artwork's box reaches past the upper part's edges. updateArt() uses the top and
// bottom values for the height and placeArt() the top and right ones for the position, so both
// depend on them.
constexpr int artOverhangTop = 6;
constexpr int artOverhangRight = 6;
constexpr int artOverhangBottom = 4;

QLabel* iconLabel(AppIcon icon, QColor colour, int size)
{
    auto* label = new QLabel;
    label->setPixmap(appIcon(icon, colour).pixmap(QSize(size, size)));
    label->setFixedSize(size, size);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Changes a copy of the palette, so the other roles stay as they are. QLabel draws plain text in
// WindowText, and fromRgba keeps the alpha byte.
void setTextColour(QWidget* widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    widget->setPalette(palette);
}

} // namespace

SessionCard::SessionCard(SessionTab* tab, std::function<void()> onOpen, bool compact,
                         QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_onOpen(std::move(onOpen))
    , m_compact(compact)
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("sessionCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Preferred, not fixed: a long name wraps to a second line and the card grows with it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_upper = new QWidget;
    m_upper->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tells the card when the layout moves or resizes this part, so that placeArt() can follow.
    // Until m_art is set, placeArt() returns at once.
    m_upper->installEventFilter(this);
    m_upperLayout = new QVBoxLayout(m_upper);
    m_upperLayout->setContentsMargins(0, 0, 0, 0);
    m_upperLayout->setSpacing(0);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    m_dot = new StatusDot;
    m_dot->setFixedSize(dotSize, dotSize);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("sessionStatus"));
    m_status->setTextFormat(Qt::PlainText);
    QFont statusFont = AppTheme::uiFont(12, QFont::DemiBold);
    statusFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    m_status->setFont(statusFont);
    setTextColour(m_status, theme.palette.mutedText);
    statusRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    m_environment = new EnvLabel(QString());
    m_environment->setObjectName(QStringLiteral("sessionEnvironment"));
    if (!compact)
        statusRow->addWidget(m_environment, 0, Qt::AlignVCenter);
    m_upperLayout->addLayout(statusRow);
    m_upperLayout->addSpacing(compact ? compactStatusGap : fullStatusGap);

    auto* identity = new QHBoxLayout;
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(12);
    identity->addWidget(
        iconLabel(AppIcon::terminal, QColor::fromRgba(theme.palette.accent), iconSize), 0,
        Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(3);
    m_title = new ElidedLabel(QString(), AppTheme::uiFont(19, QFont::Bold),
                              QColor::fromRgba(theme.palette.text), 2);
    m_title->setObjectName(QStringLiteral("sessionTitle"));
    m_address = new ElidedLabel(QString(), AppTheme::monoFont(13),
                                QColor::fromRgba(theme.palette.mutedText),
                                addressLines(compact, m_textScale));
    m_address->setObjectName(QStringLiteral("sessionAddress"));
    names->addWidget(m_title);
    names->addWidget(m_address);
    if (compact) {
        names->addSpacing(5);
        names->addWidget(m_environment, 0, Qt::AlignLeft);
    }
    identity->addLayout(names, 1);
    m_upperLayout->addLayout(identity);
    m_upperLayout->addStretch(1);

    auto* column = new QVBoxLayout(this);
    // There are no side margins here, so the divider and the open row span the full width; the
    // upper part and the preview bring their own padding.
    column->setContentsMargins(0, padding - 2, 0, 0);
    column->setSpacing(0);
    auto* upperRow = new QHBoxLayout;
    upperRow->setContentsMargins(padding, 0, padding, 0);
    upperRow->addWidget(m_upper);
    column->addLayout(upperRow);

    if (compact) {
        // Parented to the card but never added to a layout, since it overlaps the upper part and
        // placeArt() positions it. It starts hidden to agree with m_artShown, which starts false.
        m_art = new ServerArt(false, this);
        m_art->setObjectName(QStringLiteral("sessionArt"));
        m_art->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_art->hide();
    } else {
        m_preview = new ShellPreview(tab);
        m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* previewRow = new QHBoxLayout;
        previewRow->setContentsMargins(padding, previewGap, padding, 0);
        previewRow->addWidget(m_preview);
        column->addLayout(previewRow);
    }

    column->addSpacing(14);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor::fromRgba(theme.palette.divider));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    auto* openRow = new QWidget;
    openRow->setObjectName(QStringLiteral("openTerminalRow"));
    // The row has no click handling of its own: clicks fall through to the card, which acts as one
    // button.
    openRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    openRow->setFixedHeight(46);
    auto* open = new QHBoxLayout(openRow);
    open->setContentsMargins(padding, 0, padding - 2, 0);
    open->setSpacing(10);
    open->addWidget(iconLabel(AppIcon::terminal, QColor::fromRgba(theme.palette.textButton), 18));
    auto* openText = new QLabel(openTerminalText);
    openText->setObjectName(QStringLiteral("openTerminalText"));
    openText->setFont(AppTheme::uiFont(14, QFont::DemiBold));
    setTextColour(openText, theme.palette.textButton);
    open->addWidget(openText);
    open->addStretch(1);
    open->addWidget(
        iconLabel(AppIcon::arrowForward, QColor::fromRgba(theme.palette.textButton), 18));
    column->addWidget(openRow);

    // Must come last, because it writes to the children made above and may show m_environment. By
    // now the layouts have given that label a parent; showing it without one would open it as a
    // separate window.
    refresh();
}

// With no default label, a compiler can warn when a new status is not handled. A value outside the
// listed ones reads as disconnected.
QString SessionCard::statusText(SessionStatus status)
{
    switch (status) {
    case SessionStatus::connecting:
        return connectingText;
    case SessionStatus::online:
        return connectedText;
    case SessionStatus::offline:
        return disconnectedText;
    }
    return disconnectedText;
}

QColor SessionCard::statusColour(SessionStatus status)
{
    switch (status) {
    case SessionStatus::connecting:
        return QColor::fromRgba(0xFFFFBC54);
    case SessionStatus::online:
        return QColor::fromRgba(0xFF51D66E);
    case SessionStatus::offline:
        return QColor::fromRgba(0xFFB2B5BB);
    }
    return QColor::fromRgba(0xFFB2B5BB);
}

// The width limit is inclusive and the scale limit exclusive: 275 px at scale 1.5 passes, while
// 274 px or a scale of 1.55 does not.
bool SessionCard::showsArt(int width, qreal textScale)
{
    return width >= artMinimumWidth && textScale < largeTextScale;
}

// One line needs both a compact card and a scale below 1.55. A compact card at 1.6 gets two lines,
// a full card gets two at any scale.
int SessionCard::addressLines(bool compact, qreal textScale)
{
    return compact && textScale < largeTextScale ? 1 : 2;
}

void SessionCard::setTextScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    m_address->setMaxLines(addressLines(m_compact, scale));
    if (m_preview)
        m_preview->setTextScale(scale);
    updateArt();
}

void SessionCard::refresh()
{
    // The QPointer turns null when the tab is destroyed. The card then reads as disconnected,
    // while title, address and environment keep their last values.
    const SessionStatus status = m_tab ? m_tab->status() : SessionStatus::offline;
    m_status->setText(statusText(status));
    m_dot->setColour(statusColour(status));
    if (m_tab) {
        m_title->setText(m_tab->host().name());
        m_address->setText(m_tab->host().endpoint.display());
        m_environment->setEnvironment(m_tab->host().environment);
    }
    m_environment->setVisible(!m_environment->environment().isEmpty());
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_status->text());
    if (m_art)
        m_art->setOnline(status == SessionStatus::online);
    if (m_preview)
        m_preview->refresh();
}

QString SessionCard::statusText() const
{
    return m_status->text();
}

QColor SessionCard::statusColour() const
{
    return statusColour(m_tab ? m_tab->status() : SessionStatus::offline);
}

QString SessionCard::title() const
{
    return m_title->text();
}

QString SessionCard::address() const
{
    return m_address->text();
}

QString SessionCard::environment() const
{
    return m_environment->environment();
}

bool SessionCard::showsArt() const
{
    return m_artShown;
}

bool SessionCard::artOnline() const
{
    return m_art && m_art->online();
}

void SessionCard::updateArt()
{
    if (!m_art)
        return;
    const bool shown = m_art->hasArtwork() && showsArt(width(), m_textScale);
    // Margins and minimum height change only when the answer flips, as each change makes the
    // layout run again. The position is renewed on every call, since the width may differ without
    // a flip.
    if (shown != m_artShown) {
        m_artShown = shown;
        // The text keeps clear of the artwork, which reaches past the upper part's edges.
        m_upperLayout->setContentsMargins(0, 0, shown ? artClearance : 0, 0);
        // 112 * 6 / 7 gives an artwork 96 tall; less the overhangs of 6 and 4, the upper part
        // needs at least 86. Multiplying first matters, because 6 / 7 alone is 0 in integers.
        m_upper->setMinimumHeight(shown ? artWidth * 6 / 7 - artOverhangTop - artOverhangBottom
                                        : 0);
        m_art->setVisible(shown);
    }
    placeArt();
}

void SessionCard::placeArt()
{
    if (!m_art || !m_artShown)
        return;
    const QRect upper = m_upper->geometry();
    const int height = artWidth * 6 / 7;
    // QRect::right() is one less than the true edge, hence the + 1. On a card 300 wide the upper
    // part runs from 16 to 284, so x is 283 + 1 + 6 - 112 = 178 and the artwork ends at 290.
    m_art->setGeometry(upper.right() + 1 + artOverhangRight - artWidth,
                       upper.top() - artOverhangTop, artWidth, height);
    m_art->raise();
}

void SessionCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateArt();
}

bool SessionCard::eventFilter(QObject* watched, QEvent* event)
{
    // The artwork follows the upper part, whose place only the layout knows.
    if (watched == m_upper && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeArt();
    // The base call returns false, so the upper part still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void SessionCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal outline = 0.8;
    QColor border = QColor::fromRgba(hasFocus() ? theme.palette.accent : theme.palette.outline);
    QColor fill = QColor::fromRgba(m_pressed   ? theme.scheme.surfaceContainerHigh
                                   : m_hovered ? theme.scheme.surfaceContainer
                                               : theme.palette.panel);
    painter.setPen(QPen(border, hasFocus() ? 1.5 : outline));
    painter.setBrush(fill);
    // Half of the 1.5 px focus pen. The stroke is centred on its path, so without the inset its
    // outer half would be clipped at the widget's edge.
    const qreal inset = 0.75;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            theme.metrics.panelRadius, theme.metrics.panelRadius);
}

void SessionCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void SessionCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Remembered before the reset, since the release of any button ends the press. A right release
    // during a left press therefore cancels the click, as does letting go outside the card.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    // Opening comes last: the callback may destroy this card, so no member may be touched after
    // it.
    if (event->button() == Qt::LeftButton && wasPressed &&
        rect().contains(event->position().toPoint()))
        open();
}

void SessionCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        open();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SessionCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SessionCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Leaving ends the press as well, so a release that arrives after this event opens nothing.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

// Calls a local copy, because destroying the card also destroys m_onOpen, which must not happen to
// a function while it runs. An empty callback does nothing.
void SessionCard::open()
{
    // The callback may navigate away and rebuild the list this card lives in.
    if (std::function<void()> onOpen = m_onOpen)
        onOpen();
}

} // namespace mirun::ui
