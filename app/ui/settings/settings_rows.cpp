/*
 * Provides the settings list's rows: a button with an optional icon, a title, an optional subtitle
 * and a trailing widget, plus a link variant and a label for values. The labels inside let the
 * mouse through, so a press on them reaches the row. One tappable flag decides whether a row
 * reacts to mouse and keyboard, takes focus and paints feedback; rows start out inert and callers
 * switch it on.
 */
#include "ui/settings/settings_rows.h"

#include "ui/appearance/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

constexpr int sidePadding = 16;
constexpr int rowIconSize = 22;

// Plain text shows characters such as "<" as they are, and word wrap lets long texts grow
// downwards.
QLabel* rowText(const QString& text, const QFont& font, QRgb colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    // Clicks on the text belong to the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

} // namespace

// The title is also set as the button's text, but paintEvent() does not draw that; the visible
// title is the label made below. Colours are read from the theme once, here.
SettingRow::SettingRow(const QString& title, const QString& subtitle, std::optional<AppIcon> icon,
                       QWidget* parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
{
    const AppTheme& theme = appTheme();
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover tint in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(subtitle.isEmpty() ? 56 : 68);
    setTappable(false);

    m_row->setContentsMargins(sidePadding, 8, sidePadding, 8);
    m_row->setSpacing(14);
    if (icon) {
        auto* glyph = new QLabel(iconGlyph(*icon));
        glyph->setObjectName(QStringLiteral("rowIcon"));
        glyph->setFont(iconFont(rowIconSize));
        glyph->setFixedSize(rowIconSize + 2, rowIconSize + 2);
        glyph->setAlignment(Qt::AlignCenter);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = glyph->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(theme.palette.mutedText));
        glyph->setPalette(palette);
        m_row->addWidget(glyph, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = rowText(title, AppTheme::uiFont(15, QFont::Medium), theme.palette.text);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        m_subtitle = rowText(subtitle, AppTheme::uiFont(13), theme.palette.mutedText);
        m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        texts->addWidget(m_subtitle);
    }
    // The texts take the spare width, so a trailing widget added after them lands at the right
    // edge.
    m_row->addLayout(texts, 1);
}

// The label exists only if the constructor was given a non-empty subtitle; otherwise the answer is
// an empty string.
QString SettingRow::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

// The layout makes the row the parent of the new widget. The old one is removed with
// deleteLater(), so it survives until control returns to the event loop, even if this call came
// from one of its own signals. Null just clears the place.
void SettingRow::setTrailing(QWidget* widget)
{
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = widget;
    if (widget)
        m_row->addWidget(widget, 0, Qt::AlignVCenter | Qt::AlignRight);
}

// Focus and cursor are set here; paintEvent(), keyPressEvent() and hitButton() read the flag
// themselves. A row that is not tappable is also skipped by Tab.
void SettingRow::setTappable(bool tappable)
{
    m_tappable = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingRow::paintEvent(QPaintEvent*)
{
    if (!m_tappable)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colours are white with a low alpha (0x14 is 20 of 255, 0x0A is 10), laid over whatever
    // is behind the row. Pressed is tested first, as the pointer is usually over a pressed row
    // too.
    if (isDown())
        painter.fillRect(rect(), QColor::fromRgba(0x14FFFFFF));
    else if (underMouse())
        painter.fillRect(rect(), QColor::fromRgba(0x0AFFFFFF));
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(appTheme().palette.accent), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 2 pixel inset leaves room for the 1.5 pixel pen, so the outline is not clipped at
        // the row's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
}

// Return and Enter click a tappable row at once; other keys, Space among them, are left to
// QAbstractButton.
void SettingRow::keyPressEvent(QKeyEvent* event)
{
    if (m_tappable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// QAbstractButton asks this before it treats a mouse press as its own, so answering false keeps an
// inert row from going down or emitting clicked().
bool SettingRow::hitButton(const QPoint& position) const
{
    return m_tappable && QAbstractButton::hitButton(position);
}

// setTappable(true) has to come after the base constructor, which leaves the row inert.
LinkRow::LinkRow(const QString& title, AppIcon icon, std::function<void()> onTap, QWidget* parent)
    : SettingRow(title, {}, icon, parent)
{
    setTappable(true);
    auto* chevron = new QLabel(iconGlyph(AppIcon::chevronRight));
    chevron->setObjectName(QStringLiteral("rowChevron"));
    chevron->setFont(iconFont(22));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = chevron->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    chevron->setPalette(palette);
    setTrailing(chevron);
    // The callback moves into the connection and lives as long as the row. The check is needed
    // because calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

// Lets mouse events through, so a click on the value counts as a click on the row that holds it.
Value::Value(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("rowValue"));
    setTextFormat(Qt::PlainText);
    setFont(AppTheme::monoFont(15));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // `this->` is required: the local variable hides the method of the same name within its own
    // initializer.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    setPalette(palette);
}

} // namespace mirun::ui
