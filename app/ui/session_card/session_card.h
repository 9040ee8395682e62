#pragma once

// One open session as a tappable card on the home screen: its status, name, address and
// environment, with the server artwork (compact card, Hosts tab) or a live preview of its shell
// (full card, Sessions tab), and an "Open terminal" row. The card keeps no state of its own: it
// shows the tab as it is whenever the home screen asks it to refresh, and a tap runs the
// callback the home screen gave it.

#include "core/sessions/session_tab.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace mirun::ui {

class ElidedLabel;
class StatusDot;
class EnvLabel;
class ServerArt;
class ShellPreview;

class SessionCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int artMinimumWidth = 275;
    static constexpr qreal largeTextScale = 1.55;
    static constexpr int artWidth = 112;
    static constexpr int artClearance = 94;

    SessionCard(SessionTab* tab, std::function<void()> onOpen, bool compact,
                QWidget* parent = nullptr);

    SessionTab* tab() const { return m_tab; }
    bool compact() const { return m_compact; }
    void setTextScale(qreal scale);
    qreal textScale() const { return m_textScale; }
    // Shows the tab as it is now.
    void refresh();

    // The texts and parts as shown, for readers and tests.
    QString statusText() const;
    QColor statusColour() const;
    QString title() const;
    QString address() const;
    QString environment() const;
    bool showsArt() const;
    bool artOnline() const;
    ShellPreview* preview() const { return m_preview; }
    ElidedLabel* addressLabel() const { return m_address; }

    static QString statusText(SessionStatus status);
    static QColor statusColour(SessionStatus status);
    // The compact card's artwork rule: wide enough and text not too large.
    static bool showsArt(int width, qreal textScale);
    // Lines the address may take before it is cut with an ellipsis.
    static int addressLines(bool compact, qreal textScale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void open();
    void updateArt();
    void placeArt();

    QPointer<SessionTab> m_tab;
    std::function<void()> m_onOpen;
    bool m_compact;
    qreal m_textScale = 1.0;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_artShown = false;

    QWidget* m_upper;
    QVBoxLayout* m_upperLayout;
    StatusDot* m_dot;
    QLabel* m_status;
    ElidedLabel* m_title;
    ElidedLabel* m_address;
    EnvLabel* m_environment;
    ServerArt* m_art = nullptr;
    ShellPreview* m_preview = nullptr;
};

} // namespace mirun::ui
