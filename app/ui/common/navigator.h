#pragma once

// The application's one navigator: a stack of pages with modal routes (dialogs) above them.
// Dialogs live inside the navigator rather than in windows of their own, so whatever covers
// the navigator (the app lock) covers every page and every dialog.

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace mirun::ui {

class ModalRoute;

class Navigator : public QWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);

    // Replaces every page with `page` (taking ownership).
    void setRoot(QWidget* page);
    // Shows `page` above the current one (taking ownership).
    void push(QWidget* page);
    // Removes the top page; the root page stays.
    void pop();
    QWidget* currentPage() const;
    int depth() const;

    // Opens a modal route above the pages and every earlier route (taking ownership).
    void openModal(ModalRoute* route);
    QList<ModalRoute*> modals() const;

    // The navigator a screen position belongs to, or null.
    static Navigator* of(const QWidget* position);
    // Where dialogs and messages for a position go: its navigator, else its window.
    static QWidget* hostFor(QWidget* position);

    // Called by a route hosted here once it has closed.
    void noteModalClosed();

signals:
    void pagesChanged();
    // A dialog closed; the page below may take the keyboard focus back.
    void modalClosed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStackedLayout* m_pages;
};

// A handle on the navigator that code outside any screen (connection prompts) can hold: it
// follows the navigator while it exists and is null afterwards.
class NavigatorKey {
public:
    void attach(Navigator* navigator) { m_navigator = navigator; }
    Navigator* navigator() const { return m_navigator.data(); }
    // The top page, a position to open dialogs from; null when there is no navigator.
    QWidget* context() const { return m_navigator ? m_navigator->currentPage() : nullptr; }

private:
    QPointer<Navigator> m_navigator;
};

} // namespace mirun::ui
