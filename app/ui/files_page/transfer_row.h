#pragma once

// The running transfer under the files page's actions: what it is doing, a progress bar
// (indefinite while the total is unknown), "done / total" with the rate and the time left, and
// a close button that cancels at once, without asking.

#include "ui/files_page/transfer_rate.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace mirun::ui {

class TransferRow : public QWidget {
    Q_OBJECT

public:
    explicit TransferRow(QWidget* parent = nullptr);

    // A new transfer: its label, 0 of 0 and no rate yet.
    void start(const QString& label);
    void setLabel(const QString& label);
    void setProgress(qint64 done, qint64 total);

    QString label() const;
    // "12.0 MB / 50.0 MB · 12.4 MB/s · 0:03 left".
    QString progressText() const;
    QProgressBar* bar() const { return m_bar; }
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QLabel* m_progress;
    QToolButton* m_cancel;
    TransferRate m_rate;
    QElapsedTimer m_clock;
};

} // namespace mirun::ui
