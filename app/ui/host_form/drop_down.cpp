/*
 * Paints a combo box by hand to match the text inputs and pairs it with a label. DropDownBox
 * replaces the drawing of the closed box, while the popup stays Qt's own view under a style sheet.
 * DropDown forwards its choices to the box and stores no copy, so the box holds both the items and
 * the selection. Focus ties the two together: DropDown watches the box's focus events to recolour
 * the label, and the box picks its border from the same state.
 */
#include "ui/host_form/drop_down.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

constexpr int textInset = 14;
constexpr int glyphSize = 22;

// %2 stands twice in the sheet, so one argument colours both plain and selected text. The colours
// are read once, when a box is built; paintEvent() asks the theme again on each paint.
QString popupStyle()
{
    const AppTheme& theme = appTheme();
    return QStringLiteral(
               "QAbstractItemView { background: %1; color: %2; border: 1px solid %3; "
               "border-radius: 8px; padding: 4px; outline: 0; "
               "selection-background-color: %4; selection-color: %2; }"
               "QAbstractItemView::item { min-height: 36px; padding: 0 10px; border-radius: 6px; }")
        .arg(QColor::fromRgba(theme.palette.raised).name(),
             QColor::fromRgba(theme.palette.text).name(),
             QColor::fromRgba(theme.palette.outline).name(),
             QColor::fromRgba(theme.scheme.surfaceContainerHighest).name());
}

} // namespace

DropDownBox::DropDownBox(QWidget* parent)
    : QComboBox(parent)
{
    setFont(AppTheme::uiFont(16));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The fill lightens under the mouse.
    setAttribute(Qt::WA_Hover);
    // The width hint comes from eight characters instead of the longest item, so a long choice
    // cannot widen the form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    // The styled delegate lets the popup's item rules (height, padding, rounding) apply.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setStyleSheet(popupStyle());
    view()->setFont(AppTheme::uiFont(15));
}

QSize DropDownBox::sizeHint() const
{
    return {std::max(QComboBox::sizeHint().width(), 160), appTheme().metrics.minimumButtonSize};
}

// Narrower than the 160 of sizeHint(), so a tight layout can squeeze the box; paintEvent() then
// elides the text.
QSize DropDownBox::minimumSizeHint() const
{
    return {120, appTheme().metrics.minimumButtonSize};
}

void DropDownBox::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const qreal border = focused ? theme.metrics.focusedInputBorder : theme.metrics.inputBorder;
    QColor stroke = QColor::fromRgba(focused ? theme.palette.accent : theme.palette.outline);
    if (!isEnabled())
        stroke = QColor::fromRgba(theme.palette.divider);
    painter.setPen(QPen(stroke, border));
    painter.setBrush(QColor::fromRgba(underMouse() && !focused ? theme.scheme.surfaceContainer
                                                               : theme.palette.fieldFill));
    // A pen is centred on its path, so the box is inset by half the border: with a border of 2 it
    // moves in by 1 and the whole stroke stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.drawRoundedRect(box, theme.metrics.inputRadius, theme.metrics.inputRadius);

    // In a box 200 wide the glyph starts at 200 - 14 - 22 + 4 = 168 and the text below ends at 200
    // - 42 = 158, which leaves 10 pixels between them.
    const QRect glyph(width() - textInset - glyphSize + 4, (height() - glyphSize) / 2, glyphSize,
                      glyphSize);
    painter.setFont(iconFont(glyphSize));
    painter.setPen(QColor::fromRgba(focused ? theme.palette.accent : theme.palette.mutedText));
    painter.drawText(glyph, Qt::AlignCenter, iconGlyph(AppIcon::expandMore));

    painter.setFont(font());
    painter.setPen(QColor::fromRgba(isEnabled() ? theme.palette.text : theme.palette.mutedText));
    const QRect textBox = rect().adjusted(textInset, 0, -(textInset + glyphSize + 6), 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, textBox.width()));
}

DropDown::DropDown(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_box(new DropDownBox(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(AppTheme::uiFont(13, QFont::Medium));
    m_label->setBuddy(m_box);
    m_box->setAccessibleName(label);
    m_box->installEventFilter(this);
    // Focus given to the wrapper lands on the box, which HostForm::advanceFrom() relies on when it
    // steps to a drop-down.
    setFocusProxy(m_box);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    layout->addWidget(m_box);
    updateLabelColour();
}

QString DropDown::label() const
{
    return m_label->text();
}

void DropDown::clear()
{
    m_box->clear();
}

void DropDown::addChoice(const QString& text, const QVariant& value)
{
    m_box->addItem(text, value);
}

bool DropDown::select(const QVariant& value)
{
    for (int index = 0; index < m_box->count(); ++index) {
        if (m_box->itemData(index) == value) {
            m_box->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// An empty box gives an invalid QVariant, the same as a choice stored with one. A caller that must
// tell them apart checks count() first, as HostForm::fillIdentities() does.
QVariant DropDown::value() const
{
    return m_box->currentData();
}

QString DropDown::currentText() const
{
    return m_box->currentText();
}

QStringList DropDown::texts() const
{
    QStringList texts;
    for (int index = 0; index < m_box->count(); ++index)
        texts.append(m_box->itemText(index));
    return texts;
}

bool DropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateLabelColour();
    return QWidget::eventFilter(watched, event);
}

void DropDown::updateLabelColour()
{
    QPalette palette = m_label->palette();
    const AppPalette& colours = appTheme().palette;
    palette.setColor(QPalette::WindowText,
                     QColor::fromRgba(m_box->hasFocus() ? colours.accent : colours.mutedText));
    m_label->setPalette(palette);
}

} // namespace mirun::ui
