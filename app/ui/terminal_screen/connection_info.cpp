/*
 * Shows the host a session is connected to, its environment and its status, in one or two lines
 * that adapt to the width. setTab() copies the tab's texts into the child widgets and members. A
 * new tab, a changed note setting and a resize all lead to refresh(), which picks the layout,
 * fonts, colours and hidden flags, then has place() compute the geometry. That order matters,
 * because place() measures the children with the fonts and flags just set. No QLayout is involved,
 * so a child moves only when place() runs.
 */
#include "ui/terminal_screen/connection_info.h"

#include "core/sessions/session_tab.h"
#include "ui/appearance/app_theme.h"
#include "ui/appearance/text_scale.h"
#include "ui/common/status_dot.h"
#include "ui/terminal_screen/session_presentation.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace mirun::ui {

// One line of text in a fixed font and colour, cut with an ellipsis when it does not fit.
class ConnectionInfoText : public QWidget {
public:
    explicit ConnectionInfoText(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setText(const QString& text)
    {
        m_text = text;
        update();
    }
    const QString& text() const { return m_text; }
    void setTextFont(const QFont& font)
    {
        setFont(font);
        update();
    }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }
    // One pixel more than the advance, so a widget given exactly this width has room to spare and
    // paintEvent() leaves the text whole.
    int naturalWidth() const { return QFontMetrics(font()).horizontalAdvance(m_text) + 1; }
    int lineHeight() const { return QFontMetrics(font()).height(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(m_colour);
        painter.setFont(font());
        // Only the painted copy is cut; m_text stays whole, so text() and naturalWidth() still
        // answer for the full string in a narrow widget.
        const QString shown = QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
    QColor m_colour = QColor::fromRgba(appTheme().palette.text);
};

// The host's environment in a fully rounded chip; production stands out in amber.
class ConnectionInfoChip : public QWidget {
public:
    explicit ConnectionInfoChip(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setEnvironment(const QString& environment)
    {
        m_environment = environment;
        setAccessibleName(environment);
        update();
    }
    const QString& environment() const { return m_environment; }
    void setCompact(bool compact)
    {
        m_compact = compact;
        update();
    }
    // Matches the whole name in any letter case: "PRODUCTION" gets the amber colours, "Production
    // EU" does not.
    bool isProduction() const
    {
        return m_environment.compare(QStringLiteral("Production"), Qt::CaseInsensitive) == 0;
    }
    // Follows chipFont() and the paddings, so it changes with setCompact(). Text 70 wide in the
    // normal form gives 70 + 20 + 2 = 92; paintEvent() takes the padding off again and has 72
    // left, two more than the text needs.
    QSize naturalSize() const
    {
        const QFontMetrics metrics(chipFont());
        return {metrics.horizontalAdvance(m_environment) + 2 * paddingX() + 2,
                metrics.height() + 2 * paddingY()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool production = isProduction();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the outline, 1 wide, runs along pixel centres: it is
        // not clipped at the edge and stays sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height gives fully round ends; the cap of 16 counts only once the box is taller
        // than 32.
        const qreal radius = qMin<qreal>(16, box.height() / 2);
        painter.setPen(QPen(QColor::fromRgba(production ? 0xFFFFBC54 : 0xFF38393A), 1));
        painter.setBrush(QColor::fromRgba(production ? 0xFF322713 : 0xFF242526));
        painter.drawRoundedRect(box, radius, radius);
        painter.setPen(QColor::fromRgba(production ? 0xFFFFBC54 : 0xFFF2F1EE));
        painter.setFont(chipFont());
        const QRect textBox = rect().adjusted(paddingX(), 0, -paddingX(), 0);
        const QString shown =
            QFontMetrics(chipFont()).elidedText(m_environment, Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    QFont chipFont() const { return AppTheme::uiFont(m_compact ? 11 : 13, QFont::Medium); }
    int paddingX() const { return m_compact ? 7 : 10; }
    int paddingY() const { return m_compact ? 1 : 4; }

    QString m_environment;
    bool m_compact = false;
};

namespace {

constexpr int titleChipGap = 12;
constexpr int chipStatusGap = 16;
constexpr int dotTextGap = 6;
constexpr int stackedLineGap = 3;
constexpr int stackedChipStatusGap = 8;

} // namespace

// The dot and the status text are children of m_status, which must therefore be declared, and so
// initialised, ahead of them. They move with it and are placed in its coordinates.
ConnectionInfo::ConnectionInfo(QWidget* parent)
    : QWidget(parent)
    , m_title(new ConnectionInfoText(this))
    , m_chip(new ConnectionInfoChip(this))
    , m_status(new QWidget(this))
    , m_dot(new StatusDot(m_status))
    , m_statusText(new ConnectionInfoText(m_status))
{
    setObjectName(QStringLiteral("connectionInfo"));
    m_title->setObjectName(QStringLiteral("connectionTitle"));
    m_title->setTextFont(AppTheme::uiFont(17, QFont::Bold));
    m_chip->setObjectName(QStringLiteral("connectionEnvironment"));
    m_status->setObjectName(QStringLiteral("connectionStatus"));
    m_dot->setObjectName(QStringLiteral("connectionStatusDot"));
    m_statusText->setObjectName(QStringLiteral("connectionStatusText"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ConnectionInfo::setTab(const SessionTab& tab)
{
    m_title->setText(tab.host().endpoint.host());
    m_title->setAccessibleName(tab.host().endpoint.host());
    m_title->setToolTip(tab.host().endpoint.authority());
    m_chip->setEnvironment(tab.host().environment);
    // Stored before refresh(), which derives the colour of the dot and the status text from it.
    m_sessionStatus = tab.status();
    // The qualified names reach the free functions, which the members of the same name hide here.
    // Both lengths are kept so that refresh() can switch between them without the tab.
    m_shortStatus = mirun::ui::statusText(tab, false);
    m_longStatus = mirun::ui::statusText(tab, true);
    m_status->setToolTip(mirun::ui::statusToolTip(tab));
    refresh();
}

void ConnectionInfo::setRoomForNote(bool room)
{
    if (m_roomForNote == room)
        return;
    m_roomForNote = room;
    refresh();
}

QString ConnectionInfo::title() const
{
    return m_title->text();
}

QString ConnectionInfo::titleToolTip() const
{
    return m_title->toolTip();
}

QString ConnectionInfo::environment() const
{
    return m_chip->environment();
}

QString ConnectionInfo::statusText() const
{
    return m_statusText->text();
}

QString ConnectionInfo::statusToolTip() const
{
    return m_status->toolTip();
}

// isHidden() reports what refresh() chose, whereas isVisible() would also be false while a parent
// is not shown.
bool ConnectionInfo::statusTextVisible() const
{
    return !m_statusText->isHidden();
}

QColor ConnectionInfo::statusColour() const
{
    return mirun::ui::statusColour(m_sessionStatus);
}

// The width of the single-row form with nothing cut, measured in the fonts set at the moment. The
// 9 is the dot's size in that form, as in place(), so the two must change together.
QSize ConnectionInfo::sizeHint() const
{
    return {m_title->naturalWidth() + titleChipGap + m_chip->naturalSize().width() + chipStatusGap +
                9 + dotTextGap + m_statusText->naturalWidth(),
            52};
}

void ConnectionInfo::resizeEvent(QResizeEvent*)
{
    refresh();
}

void ConnectionInfo::refresh()
{
    const qreal scale = applicationTextScale();
    // The breakpoints grow with the text scale. At scale 1, a width of 390 or more is a row, 191
    // to 389 is stacked and anything less shows the dot alone; at 1.5 a row needs 585.
    m_layout = width() >= rowWidth * scale          ? Layout::row
               : width() >= statusTextWidth * scale ? Layout::stacked
                                                    : Layout::dotOnly;
    const bool compact = m_layout != Layout::row;
    const QString status = m_roomForNote ? m_longStatus : m_shortStatus;
    m_statusText->setText(status);
    m_statusText->setColour(statusColour());
    m_statusText->setTextFont(AppTheme::uiFont(compact ? 11 : 14, QFont::DemiBold));
    m_statusText->setHidden(m_layout == Layout::dotOnly);
    m_dot->setColour(statusColour());
    // Without its text the dot is what a screen reader announces.
    m_dot->setAccessibleName(m_layout == Layout::dotOnly ? status : QString());
    m_status->setAccessibleName(status);
    m_chip->setCompact(compact);
    // With no environment the chip is hidden, and place() then gives it neither width nor gap.
    m_chip->setHidden(m_chip->environment().isEmpty());
    place();
}

void ConnectionInfo::place()
{
    const bool row = m_layout == Layout::row;
    const int dot = row ? 9 : 7;
    const QSize chip = m_chip->isHidden() ? QSize(0, 0) : m_chip->naturalSize();
    // Includes the gap after the dot, so hiding the text removes the gap too. Inside this method
    // the name hides the class's breakpoint constant.
    const int statusTextWidth =
        m_statusText->isHidden() ? 0 : dotTextGap + m_statusText->naturalWidth();
    const int statusHeight = qMax(dot, m_statusText->lineHeight());
    const int available = width();

    if (row) {
        const int chipSpace = chip.width() > 0 ? titleChipGap + chip.width() : 0;
        // The status gets its space first, at least the dot, and the title is cut to what is left.
        // Take width 400, chip 80, title 200 and status 9 + 6 + 100 = 115: the chip uses 92 with
        // its gap, the status keeps 115, and the title shrinks to 400 - 92 - 16 - 115 = 177.
        const int statusWidth =
            qMin(dot + statusTextWidth, qMax(dot, available - chipSpace - chipStatusGap));
        const int titleWidth = qMax(
            0, qMin(m_title->naturalWidth(), available - chipSpace - chipStatusGap - statusWidth));
        const int middle = height() / 2;
        m_title->setGeometry(0, middle - m_title->lineHeight() / 2, titleWidth,
                             m_title->lineHeight());
        int x = titleWidth;
        if (chip.width() > 0) {
            x += titleChipGap;
            m_chip->setGeometry(x, middle - chip.height() / 2,
                                qMin(chip.width(), qMax(0, available - x)), chip.height());
            x += chip.width();
        }
        // With a very long chip, x can pass the right edge; the clamp below then gives the status
        // zero width instead of a negative one.
        x += chipStatusGap;
        m_status->setGeometry(x, middle - statusHeight / 2,
                              qMax(0, qMin(statusWidth, available - x)), statusHeight);
    } else {
        // The stacked and dot-only forms share this branch. The second line is as tall as the
        // taller of chip and status, and each is centred on it.
        const int secondLine = qMax(chip.height(), statusHeight);
        const int total = m_title->lineHeight() + stackedLineGap + secondLine;
        const int top = (height() - total) / 2;
        m_title->setGeometry(0, top, qMin(m_title->naturalWidth(), available),
                             m_title->lineHeight());
        const int lineTop = top + m_title->lineHeight() + stackedLineGap;
        int x = 0;
        if (chip.width() > 0) {
            // Leaves room for the dot and its gap, so a long environment is cut before the dot is:
            // at width 100 the chip gets at most 100 - 7 - 8 = 85.
            const int chipWidth =
                qMin(chip.width(), qMax(0, available - dot - stackedChipStatusGap));
            m_chip->setGeometry(0, lineTop + (secondLine - chip.height()) / 2, chipWidth,
                                chip.height());
            x = chipWidth + stackedChipStatusGap;
        }
        m_status->setGeometry(x, lineTop + (secondLine - statusHeight) / 2,
                              qMax(0, qMin(dot + statusTextWidth, available - x)), statusHeight);
    }
    m_dot->setGeometry(0, (statusHeight - dot) / 2, dot, dot);
    // Must follow the m_status geometry above, as it fills what the dot and gap leave of that
    // width. In the dot-only form that is 7 - 7 - 6, raised to 0.
    m_statusText->setGeometry(dot + dotTextGap, 0, qMax(0, m_status->width() - dot - dotTextGap),
                              statusHeight);
}

} // namespace mirun::ui
