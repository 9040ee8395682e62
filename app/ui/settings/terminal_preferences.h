#pragma once

// The "Terminal preferences" page: the terminal font size, command highlighting, and the way to
// the keyboard-row page. Open terminals follow each change at once through the Workspace.

#include "ui/settings/settings_body.h"

class QLabel;
class QSlider;

namespace mirun::ui {

class LinkRow;
class SwitchRow;

class TerminalPreferences : public SettingsBody {
    Q_OBJECT

public:
    static inline const QString fontSizeTitle = QStringLiteral("Terminal font size");
    static inline const QString highlightingTitle = QStringLiteral("Command highlighting");
    static inline const QString keyRowTitle = QStringLiteral("Keyboard row");
    static constexpr int smallestFont = 10;
    static constexpr int largestFont = 28;

    explicit TerminalPreferences(QWidget* parent = nullptr);

    QSlider* fontSlider() const { return m_slider; }
    QLabel* fontValue() const { return m_value; }
    SwitchRow* highlightingSwitch() const { return m_highlighting; }
    LinkRow* keyRowLink() const { return m_keyRow; }

protected:
    void rebuild() override;

private:
    void storeFontSize(int size);
    void storeHighlighting(bool on);

    QSlider* m_slider;
    QLabel* m_value;
    SwitchRow* m_highlighting;
    LinkRow* m_keyRow;
};

} // namespace mirun::ui
