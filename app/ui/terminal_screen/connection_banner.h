#pragma once

// What the terminal page says between the tab strip and the panes while the active tab is not
// online: a strip with "Connecting to …", "Shell disconnected" or the failure's sentence (and
// "Reconnect" while offline), or, for a changed host key, a panel with both fingerprints.

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

class ConnectionBanner : public QWidget {
    Q_OBJECT

public:
    // The host-key panel takes at most this share of the window's height (and then scrolls).
    static constexpr qreal panelHeightShare = 0.38;

    explicit ConnectionBanner(QWidget* parent = nullptr);

    void setTab(const SessionTab& tab);

    // The host-key panel is shown rather than the strip.
    bool showsHostKeyPanel() const { return m_hostKey; }
    // The strip's sentence, or the panel's title.
    QString text() const;
    // The panel's fingerprint lines (empty for the strip).
    QString fingerprints() const;
    QPushButton* reconnectButton() const;
    // Keeps the host-key panel within its share of the window's height; the page calls it when
    // the window changes size.
    void fitToWindow();

signals:
    void reconnectRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_strip;
    QLabel* m_stripText;
    QPushButton* m_stripReconnect;
    QScrollArea* m_panel;
    QLabel* m_panelTitle;
    QLabel* m_panelFingerprints;
    QLabel* m_panelSentence;
    QPushButton* m_panelReconnect;
    bool m_hostKey = false;
};

} // namespace mirun::ui
