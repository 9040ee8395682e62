#pragma once

// The Sessions tab: every open session as a full card with a live preview of its shell, and a
// Quick Connect button below them.

#include "ui/home/home_page_frame.h"

class QPushButton;

namespace mirun {
class SessionBook;
}

namespace mirun::ui {

class SessionCardList;

class SessionsPage : public HomePageFrame {
    Q_OBJECT

public:
    // `context`: where a tapped card opens its tab from (the home screen).
    explicit SessionsPage(QWidget* context, QWidget* parent = nullptr);

    void applyHomeLayout(const HomeLayout& layout);
    void setTextScale(qreal scale);
    void rebuild(SessionBook* book);

    SessionCardList* sessions() const { return m_sessions; }
    QPushButton* quickConnectButton() const { return m_quick; }

signals:
    void quickConnectRequested();

private:
    SessionCardList* m_sessions;
    QPushButton* m_quick;
};

} // namespace mirun::ui
