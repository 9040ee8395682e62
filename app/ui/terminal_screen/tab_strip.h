#pragma once

// The strip of session tabs below the header: one item per tab in book order, each exactly 178
// wide, the active one underlined in the accent colour. It scrolls sideways and, whenever the
// active tab changes (and when first shown), brings the whole active item into view after the
// next frame without animation. Items follow their tabs by id, so the scroll position and the
// items survive every rebuild.

#include "core/sessions/session_tab.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QScrollArea>

class QToolButton;

namespace mirun {
class SessionBook;
}

namespace mirun::ui {

class TabStripItem : public QAbstractButton {
    Q_OBJECT

public:
    explicit TabStripItem(SessionTab* tab, QWidget* parent = nullptr);

    SessionTab* tab() const { return m_tab; }
    void setContent(int number, const QString& name, const QString& authority, bool active);
    bool isActive() const { return m_active; }
    QToolButton* closeButton() const { return m_close; }

signals:
    void closeRequested();

protected:
    // The checked (selected) state follows the book, never a click.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<SessionTab> m_tab;
    QToolButton* m_close;
    bool m_active = false;
};

class TabStrip : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int itemWidth = 178;
    static constexpr int stripHeight = 47;

    explicit TabStrip(QWidget* parent = nullptr);

    // Shows the book's tabs in order with the active one marked; items of closed tabs go.
    void setBook(const SessionBook& book);
    QList<TabStripItem*> items() const { return m_items; }
    int offset() const;

signals:
    void selectRequested(SessionTab* tab);
    void closeRequested(SessionTab* tab);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleReveal();
    void revealActive();

    QWidget* m_content;
    QList<TabStripItem*> m_items;
    QPointer<SessionTab> m_active;
    bool m_revealPending = false;
};

} // namespace mirun::ui
