#pragma once

// The flat button of the terminal screen's chrome (header actions and the tools bar): light
// icon and label, dimmed when disabled, a darker background only when selected.

#include <QAbstractButton>
#include <QIcon>

namespace mirun::ui {

class ChromeButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumSide = 40;
    static constexpr int radius = 5;
    static constexpr int iconLabelGap = 9;
    static constexpr int labelledSidePadding = 18;
    static constexpr int compactSidePadding = 8;

    // Without a label (or when compact) only the icon is shown.
    ChromeButton(QIcon icon, int iconSize, const QString& label, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool compact() const { return m_compact; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    QString label() const { return m_label; }

    // The label font: 15, weight 500.
    static QFont labelFont();
    // The width of a labelled (not compact) button.
    static int labelledWidth(int iconSize, const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int sidePadding() const { return m_compact ? compactSidePadding : labelledSidePadding; }
    bool showsLabel() const { return !m_compact && !m_label.isEmpty(); }

    QIcon m_icon;
    int m_iconSize;
    QString m_label;
    bool m_compact = false;
    bool m_selected = false;
};

// The thin vertical line between groups of chrome buttons: 1 wide, 23 high, 7 of space each side.
class ChromeDivider : public QWidget {
    Q_OBJECT

public:
    explicit ChromeDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirun::ui
