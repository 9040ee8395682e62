#pragma once

// The rows settings-style pages are made of: a title with an optional subtitle, an optional
// leading icon and a trailing widget (a value, a switch, a drop-down, a chevron). A row with
// an action takes clicks, Space and Enter; a row without one is plain text.

#include "ui/common/app_icons.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace mirun::ui {

class SettingRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit SettingRow(const QString& title, const QString& subtitle = {},
                        std::optional<AppIcon> icon = std::nullopt, QWidget* parent = nullptr);

    QString title() const { return m_title->text(); }
    QString subtitle() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    // Places `widget` at the end of the row (taking ownership).
    void setTrailing(QWidget* widget);
    QWidget* trailing() const { return m_trailing; }
    // Whether clicks and keys run the row's action.
    void setTappable(bool tappable);
    bool tappable() const { return m_tappable; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_row;
    QWidget* m_trailing = nullptr;
    bool m_tappable = false;
};

// A row with a leading icon, the title and a trailing chevron; tapping it runs `onTap`.
class LinkRow : public SettingRow {
    Q_OBJECT

public:
    LinkRow(const QString& title, AppIcon icon, std::function<void()> onTap,
            QWidget* parent = nullptr);
};

// The trailing value text of a row, in the monospace terminal font.
class Value : public QLabel {
    Q_OBJECT

public:
    explicit Value(const QString& text, QWidget* parent = nullptr);
};

} // namespace mirun::ui
