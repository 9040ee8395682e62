/*
 * Ties the font-size slider and the highlighting switch to the Preferences held by the Workspace,
 * in both directions. rebuild() copies the stored values into the controls with their signals
 * blocked, while a change made by the user goes through storeFontSize() or storeHighlighting(),
 * which write the preference and then persist it. Without a Workspace, rebuild() shows default
 * preferences and the two store methods do nothing.
 */
#include "ui/settings/terminal_preferences.h"

#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/panel_rows.h"
#include "ui/host_form/switch_row.h"
#include "ui/settings/key_row_settings.h"
#include "ui/settings/settings_route.h"
#include "ui/settings/settings_rows.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace mirun::ui {
namespace {

const QString highlightingSubtitle = QStringLiteral("Color commands and arguments as you type.");

// Rounds to whole points with halves away from zero, so 13.5 reads "14 pt". rebuild() rounds the
// slider position the same way, which keeps label and slider in step inside the slider's range.
QString points(double size)
{
    return QString::number(std::lround(size)) + QStringLiteral(" pt");
}

// The colours are read from the theme at the time of the call and fixed into the returned text.
// The -7px margin centres the 18px handle on the 4px groove: (18 - 4) / 2 = 7.
QString sliderStyle()
{
    const AppTheme& theme = appTheme();
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
               "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
               "QSlider::handle:horizontal { background: %2; width: 18px; height: 18px; margin: "
               "-7px 0;"
               " border-radius: 9px; }"
               "QSlider::handle:horizontal:focus { border: 2px solid %3; }")
        .arg(QColor::fromRgba(theme.scheme.surfaceContainerHighest).name(),
             QColor::fromRgba(theme.palette.accent).name(),
             QColor::fromRgba(theme.palette.text).name());
}

} // namespace

TerminalPreferences::TerminalPreferences(QWidget* parent)
    : SettingsBody(parent)
    , m_slider(new QSlider(Qt::Horizontal))
    , m_value(new Value(points(Preferences().fontSize)))
    , m_highlighting(new SwitchRow(highlightingTitle, highlightingSubtitle))
    , m_keyRow(new LinkRow(keyRowTitle, AppIcon::keyboard,
                           [this] { _page(this, keyRowTitle, new KeyRowSettings); }))
{
    setObjectName(QStringLiteral("terminalPreferences"));
    // 10 to 28 points in 18 divisions: one point a step.
    m_slider->setObjectName(QStringLiteral("fontSizeSlider"));
    // A new slider stands at 0, so setting the range moves it to 10. This has to come before
    // valueChanged is connected, or that jump would be stored as the user's font size.
    m_slider->setRange(smallestFont, largestFont);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setAccessibleName(fontSizeTitle);
    m_slider->setStyleSheet(sliderStyle());
    m_slider->setCursor(Qt::PointingHandCursor);
    m_slider->setMinimumWidth(120);
    connect(m_slider, &QSlider::valueChanged, this, &TerminalPreferences::storeFontSize);

    auto* fontRow = new SettingRow(fontSizeTitle);
    fontRow->setObjectName(QStringLiteral("fontSizeRow"));
    m_value->setObjectName(QStringLiteral("fontSizeValue"));
    // Reserves room for a two-digit size, so that the row does not shift while the slider moves.
    // The sample text is a literal and does not follow largestFont.
    m_value->setMinimumWidth(
        QFontMetrics(m_value->font()).horizontalAdvance(QStringLiteral("28 pt")) + 4);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fontRow->setTrailing(m_value);
    auto* sliderRow = new QWidget;
    sliderRow->setObjectName(QStringLiteral("fontSliderRow"));
    auto* sliderLayout = new QHBoxLayout(sliderRow);
    sliderLayout->setContentsMargins(16, 0, 16, 14);
    sliderLayout->addWidget(m_slider);
    // Groups the title row and the slider in one widget, so PanelRows receives them as a single
    // entry.
    auto* fontBlock = new QWidget;
    auto* fontColumn = new QVBoxLayout(fontBlock);
    fontColumn->setContentsMargins(0, 0, 0, 0);
    fontColumn->setSpacing(0);
    fontColumn->addWidget(fontRow);
    fontColumn->addWidget(sliderRow);

    m_highlighting->setObjectName(QStringLiteral("commandHighlightingSwitch"));
    connect(m_highlighting, &QAbstractButton::toggled, this,
            &TerminalPreferences::storeHighlighting);
    m_keyRow->setObjectName(QStringLiteral("keyboardRowLink"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PanelRows({fontBlock, m_highlighting, m_keyRow}));
    column->addStretch(1);
}

void TerminalPreferences::rebuild()
{
    const Workspace* current = workspace();
    const Preferences preferences = current ? current->preferences() : Preferences();
    // With signals live, setValue() would call storeFontSize() and overwrite a stored 13.5 with 14
    // just because the page was refreshed.
    const QSignalBlocker quietSlider(m_slider);
    const QSignalBlocker quietSwitch(m_highlighting);
    // The slider only moves while the user drags it; a stored size it shows is rounded.
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(std::lround(preferences.fontSize)));
    // Taken from the stored size and not from the slider, which clamps: a stored 30 reads "30 pt"
    // while the handle rests at 28.
    m_value->setText(points(preferences.fontSize));
    m_highlighting->setChecked(preferences.commandColors);
}

// QSlider tracks by default, so this runs for each new value during a drag and not just on
// release; each one is persisted.
void TerminalPreferences::storeFontSize(int size)
{
    Workspace* current = workspace();
    if (!current)
        return;
    current->preferences().fontSize = size;
    m_value->setText(points(size));
    persistSettings(this, current);
}

void TerminalPreferences::storeHighlighting(bool on)
{
    Workspace* current = workspace();
    if (!current)
        return;
    current->preferences().commandColors = on;
    persistSettings(this, current);
}

} // namespace mirun::ui
