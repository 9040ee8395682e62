/*
 * Edits the list of extra keys held in the preferences: chips choose which keys are in it, and
 * rows with arrow buttons set their order. Each click computes a new list with toggled or moved
 * and passes it to store, which writes it to the workspace and persists it. rebuild goes the other
 * way, setting the chips and order rows from the stored list. The chips live as long as the page,
 * while the order panel is replaced whenever the list changes.
 */
#include "ui/settings/key_row_settings.h"

#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/panel_rows.h"
#include "ui/common/section.h"
#include "ui/settings/settings_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

// Lays widgets out left to right and wraps onto new lines, as chips do.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent, int spacing)
        : QLayout(parent)
        , m_spacing(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // A QLayout subclass must delete its own items. The widgets in them belong to the parent
    // widget and are not deleted here.
    ~FlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // Gives null past the end, which is how Qt's walk over a layout knows to stop.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same pass as setGeometry without placing anything, so the measured height fits the
    // later placement.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The largest single item sets the minimum, since the layout can wrap down to one item per
    // line.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Walks the items once and returns the height used. With width 200, spacing 8 and items 90 by
    // 36, the second starts at 98 and ends at 188, so it fits; the third would end at 286 and
    // wraps to y = 44, for a height of 80.
    int arrange(const QRect& rect, bool place) const
    {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // The first item of a line never wraps, so one wider than the whole rectangle cannot
            // leave an empty line above it. QRect::right() is the last pixel inside, hence the +
            // 1.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + m_spacing;
                lineHeight = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + m_spacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

// The colours are written into the text, so a style sheet keeps those of the theme in force when
// it was made.
QString chipStyle()
{
    const AppTheme& theme = appTheme();
    return QStringLiteral("QPushButton { min-height: 36px; min-width: 36px; padding: 0 14px; "
                          "border-radius: 8px;"
                          " font-family: \"IBM Plex Mono\"; font-size: 15px; }"
                          "QPushButton:checked { background: %1; border-color: %2; color: %3; }")
        .arg(QColor::fromRgba(theme.scheme.secondaryContainer).name(),
             QColor::fromRgba(theme.palette.accent).name(),
             QColor::fromRgba(theme.scheme.onSecondaryContainer).name());
}

QToolButton* moveButton(AppIcon icon, const QString& text)
{
    auto* button = new QToolButton;
    button->setIcon(appIcon(icon, QColor::fromRgba(appTheme().palette.text)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Removing first means a key is never listed twice: selecting Tab in [Tab, Esc] gives [Esc, Tab].
// A newly chosen key goes to the end.
QStringList KeyRowSettings::toggled(QStringList keys, const QString& key, bool selected)
{
    keys.removeAll(key);
    if (selected)
        keys.append(key);
    return keys;
}

// Swaps with a neighbour: index 2 and direction -1 turn [A, B, C] into [A, C, B]. A move past
// either end, or the index -1 of a key not found, returns the list unchanged.
QStringList KeyRowSettings::moved(QStringList keys, qsizetype index, int direction)
{
    const qsizetype other = index + direction;
    if (index < 0 || index >= keys.size() || other < 0 || other >= keys.size())
        return keys;
    keys.swapItemsAt(index, other);
    return keys;
}

KeyRowSettings::KeyRowSettings(QWidget* parent)
    : SettingsBody(parent)
    , m_order(new QVBoxLayout)
{
    setObjectName(QStringLiteral("keyRowSettings"));
    const AppTheme& theme = appTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* text = new QLabel(intro);
    text->setObjectName(QStringLiteral("keyRowIntro"));
    text->setWordWrap(true);
    text->setFont(AppTheme::uiFont(15));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(theme.palette.mutedText));
    text->setPalette(palette);
    column->addWidget(text);
    column->addSpacing(14);

    auto* chipBox = new QWidget;
    chipBox->setObjectName(QStringLiteral("keyChips"));
    auto* chips = new FlowLayout(chipBox, 8);
    for (const QString& key : Preferences::extraKeyNames()) {
        auto* chip = new QPushButton(key);
        chip->setObjectName(QStringLiteral("keyChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAccessibleName(key);
        chip->setStyleSheet(chipStyle());
        // clicked comes only from the user, not from setChecked, so rebuild can set the chips
        // without storing again. The list is read at click time, so the change applies to the
        // current preferences.
        connect(chip, &QPushButton::clicked, this, [this, key](bool selected) {
            if (const Workspace* current = workspace())
                store(toggled(current->preferences().keys, key, selected));
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chipBox);

    column->addWidget(new Section(orderTitle));
    m_order->setContentsMargins(0, 0, 0, 0);
    m_order->setSpacing(0);
    column->addLayout(m_order);
    column->addStretch(1);
}

QStringList KeyRowSettings::orderKeys() const
{
    return m_shownOrder;
}

// Gives null for a row that does not exist.
QToolButton* KeyRowSettings::moveEarlierButton(int row) const
{
    return m_earlier.value(row);
}

QToolButton* KeyRowSettings::moveLaterButton(int row) const
{
    return m_later.value(row);
}

// Changes the preferences in memory first, then persists them; without a workspace the edit is
// dropped.
void KeyRowSettings::store(QStringList keys)
{
    Workspace* current = workspace();
    if (!current)
        return;
    current->preferences().keys = std::move(keys);
    persistSettings(this, current);
}

// Sets every chip on each call, but replaces the order panel only when the list differs from the
// one shown. Without a workspace it shows the default keys.
void KeyRowSettings::rebuild()
{
    const Workspace* current = workspace();
    const QStringList keys = current ? current->preferences().keys : Preferences().keys;
    // The chip's text is the key name itself, so it serves as the lookup.
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setChecked(keys.contains(chip->text()));
    if (m_orderPanel && keys == m_shownOrder)
        return;

    // Keep the keyboard where it was: a moved key's button keeps the focus at its new place.
    QString focusedKey;
    int focusedDirection = 0;
    // Has to run before the old buttons are dropped, while m_shownOrder still matches their rows.
    for (int row = 0; row < m_earlier.size(); ++row) {
        if (m_earlier[row]->hasFocus() || m_later[row]->hasFocus()) {
            focusedKey = m_shownOrder.value(row);
            focusedDirection = m_earlier[row]->hasFocus() ? -1 : 1;
        }
    }
    if (m_orderPanel) {
        m_orderPanel->hide();
        // The click being handled may come from a button inside this panel, so deletion is left to
        // the event loop. The button lists are cleared along with it and hold no stale pointers.
        m_orderPanel->deleteLater();
        m_orderPanel = nullptr;
    }
    m_earlier.clear();
    m_later.clear();
    m_shownOrder = keys;
    if (keys.isEmpty())
        return;
    QList<QWidget*> rows;
    for (int index = 0; index < keys.size(); ++index)
        rows.append(orderRow(keys[index], index, int(keys.size())));
    m_orderPanel = new PanelRows(rows);
    m_orderPanel->setObjectName(QStringLiteral("keyOrder"));
    m_order->addWidget(m_orderPanel);
    // A key no longer in the list gives -1, and the focus is then left alone. A key moved up to
    // row 0 has its "earlier" button disabled, so the focus goes to "later" instead.
    const int row = int(keys.indexOf(focusedKey));
    if (row >= 0) {
        QToolButton* preferred = focusedDirection < 0 ? m_earlier[row] : m_later[row];
        QToolButton* other = focusedDirection < 0 ? m_later[row] : m_earlier[row];
        (preferred->isEnabled() ? preferred : other)->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* KeyRowSettings::orderRow(const QString& key, int index, int count)
{
    auto* row = new SettingRow(key);
    row->setObjectName(QStringLiteral("keyOrderRow"));
    row->titleLabel()->setFont(AppTheme::monoFont(16));
    auto* buttons = new QWidget;
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QToolButton* earlier = moveButton(AppIcon::arrowUpward, moveEarlierText);
    earlier->setObjectName(QStringLiteral("moveEarlier"));
    earlier->setEnabled(index > 0);
    QToolButton* later = moveButton(AppIcon::arrowDownward, moveLaterText);
    later->setObjectName(QStringLiteral("moveLater"));
    later->setEnabled(index < count - 1);
    // The handlers remember the key rather than its index and look up its position at click time,
    // so they act on the right key even if the stored order has changed.
    for (auto [button, direction] : {std::pair{earlier, -1}, std::pair{later, 1}}) {
        connect(button, &QToolButton::clicked, this, [this, key, direction] {
            if (const Workspace* current = workspace()) {
                const QStringList keys = current->preferences().keys;
                store(moved(keys, keys.indexOf(key), direction));
            }
        });
        layout->addWidget(button);
    }
    row->setTrailing(buttons);
    // rebuild creates rows in list order, so the position in these lists is the row number.
    m_earlier.append(earlier);
    m_later.append(later);
    return row;
}

} // namespace mirun::ui
