#pragma once

// The one dark theme of the application: the palette, the colour-scheme roles and the fonts
// that every screen uses. `applyAppTheme` puts it on the QApplication (style, palette,
// stylesheet, default font); screens read named colours from `appTheme()`.

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace mirun::ui {

// Colours that carry a meaning, as ARGB.
struct AppPalette {
    QRgb accent = 0xFFFC5325;
    QRgb text = 0xFFF7F3EB;
    QRgb mutedText = 0xFFB2B5BB;
    QRgb onAccent = 0xFF101316;
    QRgb background = 0xFF0C0E11;
    QRgb fieldFill = 0xFF0C0F11;
    QRgb panel = 0xFF181B1E;
    QRgb raised = 0xFF222529;
    QRgb outline = 0xFF545A60;
    QRgb divider = 0xFF3C4147;
    QRgb error = 0xFFFF9B93;
    QRgb warning = 0xFFFFBC54;
    QRgb success = 0xFF51D66E;
    QRgb textSelection = 0x775F825F;
    QRgb navigationIndicator = 0xFF442419;
    QRgb snackBar = 0xFF2B3034;
    QRgb textButton = 0xFFFF946F;
};

// The dark colour scheme's roles, in the names screens ask for.
struct AppColorScheme {
    QRgb primary = 0xFFFC5325;
    QRgb onPrimary = 0xFF101316;
    QRgb secondary = 0xFFFC5325;
    QRgb onSecondary = 0xFF101316;
    QRgb primaryContainer = 0xFF50291E;
    QRgb onPrimaryContainer = 0xFFF7F3EB;
    QRgb secondaryContainer = 0xFF45251B;
    QRgb onSecondaryContainer = 0xFFF7F3EB;
    QRgb error = 0xFF000000;
    QRgb onError = 0xFF000000;
    QRgb surface = 0xFF0C0E11;
    QRgb onSurface = 0xFFF7F3EB;
    QRgb surfaceContainerLowest = 0xFF0C0F11;
    QRgb surfaceContainerLow = 0xFF181B1E;
    QRgb surfaceContainer = 0xFF1B1E21;
    QRgb surfaceContainerHigh = 0xFF222529;
    QRgb surfaceContainerHighest = 0xFF2A2E32;
    QRgb onSurfaceVariant = 0xFFB2B5BB;
    QRgb outline = 0xFF545A60;
    QRgb outlineVariant = 0xFF3C4147;
    QRgb inverseSurface = 0xFF292D31;
    QRgb onInverseSurface = 0xFFF7F3EB;
};

// Sizes of the component rules that screens build on.
struct AppMetrics {
    int buttonRadius = 11;
    int dialogRadius = 11;
    int menuRadius = 11;
    int panelRadius = 11;
    int inputRadius = 10;
    qreal inputBorder = 1.0;
    qreal focusedInputBorder = 1.5;
    int minimumButtonSize = 48;
    int minimumRowHeight = 48;
    int navigationBarHeight = 66;
    int navigationIconSize = 24;
    int fieldIconSize = 20;
    int themeAnimationMs = 200;
};

struct AppTheme {
    AppPalette palette;
    AppColorScheme scheme;
    AppMetrics metrics;

    static inline const QString uiFamily = QStringLiteral("Roboto");
    static inline const QString monoFamily = QStringLiteral("IBM Plex Mono");

    // Interface text in "Roboto" at a point size and weight.
    static QFont uiFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
    // Monospaced text (fingerprints, key texts, diagnostics, previews).
    static QFont monoFont(qreal pointSize, QFont::Weight weight = QFont::Normal);

    QFont buttonFont() const { return uiFont(15, QFont::DemiBold); }
    QFont listTitleFont() const { return uiFont(16, QFont::DemiBold); }
    QFont listSubtitleFont() const { return uiFont(14); }
    qreal listSubtitleLineHeight() const { return 1.3; }
    QFont appBarTitleFont() const { return uiFont(21, QFont::Bold); }
    QFont navigationLabelFont(bool selected) const
    {
        return uiFont(12, selected ? QFont::Bold : QFont::Medium);
    }
    QColor navigationLabelColor(bool selected) const
    {
        return QColor::fromRgba(selected ? palette.accent : palette.text);
    }

    // The stylesheet for the component rules that are simplest as style rules.
    QString styleSheet() const;
};

const AppTheme& appTheme();

// Loads the bundled fonts and sets the style, palette, stylesheet and default font, sized for
// the system text scale (ui/appearance/text_scale).
void applyAppTheme(QApplication& application);
// Sizes the default font and the stylesheet for a new system text scale.
void applyTextScale(QApplication& application, qreal factor);

} // namespace mirun::ui
