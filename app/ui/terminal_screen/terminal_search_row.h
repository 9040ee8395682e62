#pragma once

// The row above the terminal while searching the scrollback: the query field, the match
// counter, previous and next buttons and a close button. It holds no search state itself; the
// pane runs the search and tells the row what to show.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace mirun::ui {

class ChromeButton;

class TerminalSearchRow : public QWidget {
    Q_OBJECT

public:
    explicit TerminalSearchRow(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QString query() const;
    // The counter text ("2/5", "0/0"); previous and next are enabled only with matches.
    void showCounter(const QString& counter, bool hasMatches);
    QString counterText() const;
    ChromeButton* previousButton() const { return m_previous; }
    ChromeButton* nextButton() const { return m_next; }
    ChromeButton* closeButton() const { return m_close; }

signals:
    void queryEdited(const QString& query);
    void previousRequested();
    void nextRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QLabel* m_counter;
    ChromeButton* m_previous;
    ChromeButton* m_next;
    ChromeButton* m_close;
};

} // namespace mirun::ui
