/*
 * Turns typing, button clicks and Enter or Escape in the query field into signals, and paints the
 * row's background. Results come back through showCounter, which sets the counter text and enables
 * or disables the previous and next buttons. The enabled state of the next button doubles as the
 * record of whether there are matches: eventFilter reads it to decide if Enter may step. The
 * constructor calls showCounter last so that this state is defined before the first query.
 */
#include "ui/terminal_screen/terminal_search_row.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/terminal_screen/chrome_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace mirun::ui {

namespace {

constexpr int maximumFieldWidth = 520;

// Keeps the alpha channel: fromRgba and HexArgb give "#80ff0000" for 0x80ff0000, a form Qt style
// sheets accept.
QString css(QRgb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb);
}

// The button has no visible label, so the name goes into the tooltip and the accessible name. It
// is created without a parent; the row's layout adopts it.
ChromeButton* rowButton(AppIcon icon, const QString& name, const QString& objectName)
{
    auto* button =
        new ChromeButton(appIcon(icon, QColor::fromRgba(appTheme().palette.text)), 22, QString());
    button->setCompact(true);
    button->setObjectName(objectName);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

} // namespace

TerminalSearchRow::TerminalSearchRow(QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit)
    , m_counter(new QLabel)
    , m_previous(rowButton(AppIcon::expandLess, QStringLiteral("Previous match"),
                           QStringLiteral("searchPrevious")))
    , m_next(rowButton(AppIcon::expandMore, QStringLiteral("Next match"),
                       QStringLiteral("searchNext")))
    , m_close(
          rowButton(AppIcon::close, QStringLiteral("Close search"), QStringLiteral("searchClose")))
{
    setObjectName(QStringLiteral("terminalSearch"));
    // Qt no longer clears the background before painting, so paintEvent must fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const AppTheme& theme = appTheme();

    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setAccessibleName(QStringLiteral("Find in scrollback"));
    m_field->setPlaceholderText(QStringLiteral("Find in scrollback"));
    m_field->setFont(AppTheme::uiFont(15));
    m_field->setClearButtonEnabled(false);
    m_field->addAction(appIcon(AppIcon::search, QColor::fromRgba(theme.palette.mutedText)),
                       QLineEdit::LeadingPosition);
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px "
                                          "solid %3; border-radius: 10px; padding: 0 10px 0 4px;"
                                          " selection-background-color: %4; }"
                                          "QLineEdit:focus { border: 1.5px solid %5; }")
                               .arg(css(theme.palette.fieldFill), css(theme.palette.text),
                                    css(theme.palette.divider), css(theme.palette.textSelection),
                                    css(theme.palette.accent)));
    // The filter sees key presses before the line edit does, so the ones it consumes never reach
    // the field.
    m_field->installEventFilter(this);

    m_counter->setObjectName(QStringLiteral("searchCounter"));
    m_counter->setFont(AppTheme::monoFont(13));
    m_counter->setAlignment(Qt::AlignCenter);
    // Keeps the buttons from shifting as the counter's digits change, as long as the text fits
    // this width.
    m_counter->setMinimumWidth(64);
    QPalette palette = m_counter->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(theme.palette.mutedText));
    m_counter->setPalette(palette);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 10, 8);
    layout->setSpacing(4);
    // A search field as wide as the window reads like a command line; keep it at a field's width.
    m_field->setMaximumWidth(maximumFieldWidth);
    // Stretch 1 gives the field the spare width first, up to its maximum; the stretch of 0 further
    // down takes the rest and pushes the close button to the right edge.
    layout->addWidget(m_field, 1);
    layout->addSpacing(4);
    layout->addWidget(m_counter);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addStretch(0);
    layout->addWidget(new ChromeDivider);
    layout->addWidget(m_close);

    // textEdited fires for the user's edits but not for setText, so filling the field from code
    // starts no search.
    connect(m_field, &QLineEdit::textEdited, this, &TerminalSearchRow::queryEdited);
    connect(m_previous, &ChromeButton::clicked, this, &TerminalSearchRow::previousRequested);
    connect(m_next, &ChromeButton::clicked, this, &TerminalSearchRow::nextRequested);
    connect(m_close, &ChromeButton::clicked, this, &TerminalSearchRow::closeRequested);
    showCounter(QStringLiteral("0/0"), false);
}

QString TerminalSearchRow::query() const
{
    return m_field->text();
}

// The flag is taken as given and not derived from the text, so the caller must keep the two
// consistent. Disabling the buttons also stops Enter from stepping.
void TerminalSearchRow::showCounter(const QString& counter, bool hasMatches)
{
    m_counter->setText(counter);
    m_counter->setAccessibleName(counter);
    m_previous->setEnabled(hasMatches);
    m_next->setEnabled(hasMatches);
}

QString TerminalSearchRow::counterText() const
{
    return m_counter->text();
}

void TerminalSearchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = appTheme();
    painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainerLow));
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(theme.palette.divider));
}

bool TerminalSearchRow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter walks through the matches (Shift+Enter backwards), Escape closes the row.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is swallowed even without matches. Checking one button is enough because
            // showCounter switches both together.
            if (!m_next->isEnabled())
                return true;
            // Tests the Shift bit alone, since the keypad's Enter carries a keypad modifier that
            // an equality test would trip over.
            if (key->modifiers() & Qt::ShiftModifier)
                emit previousRequested();
            else
                emit nextRequested();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // The row does not hide itself; that is left to whoever handles the signal.
            emit closeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirun::ui
