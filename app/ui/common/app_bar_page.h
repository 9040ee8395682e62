#pragma once

// A full page with a title bar: a back button that leaves the page, the title, and room for
// actions at the right; the page's content goes below the bar.

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace mirun::ui {

class AppBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // A small second line under the title (hidden while empty).
    void setSubtitle(const QString& text, const QFont& font);
    QString subtitle() const;
    QToolButton* backButton() const { return m_back; }
    // Adds an action at the right end of the bar.
    void addAction(QWidget* action);

signals:
    // The back button was pressed; by default the page's navigator pops it.
    void backRequested();

private:
    QToolButton* m_back;
    QLabel* m_title;
    QLabel* m_subtitle;
    QHBoxLayout* m_actions;
};

class AppBarPage : public QWidget {
    Q_OBJECT

public:
    explicit AppBarPage(const QString& title, QWidget* parent = nullptr);

    AppBar* appBar() const { return m_bar; }
    // Where the page's content goes, below the bar.
    QVBoxLayout* body() const { return m_body; }

private:
    AppBar* m_bar;
    QVBoxLayout* m_body;
};

// A page that says what will be there once its feature arrives.
class PlaceholderPage : public AppBarPage {
    Q_OBJECT

public:
    PlaceholderPage(const QString& title, const QString& text, QWidget* parent = nullptr);
};

} // namespace mirun::ui
