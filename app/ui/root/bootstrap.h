#pragma once

// The first screen: loads the Workspace behind the brand mark and then shows the application
// root; when loading fails it shows the storage error with "Retry", which loads again.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace mirun::ui {

class Bootstrap : public QWidget {
    Q_OBJECT

public:
    static inline const QString storageUnavailable =
        QStringLiteral("Device storage is unavailable.");
    static inline const QString retryLabel = QStringLiteral("Retry");
    static constexpr int brandWidth = 118;

    // Loads the Workspace and builds the application root for it; any failure means the
    // storage cannot be used.
    using Loader = std::function<QCoro::Task<std::unique_ptr<QWidget>>()>;

    enum class Face { loading, failed, ready };

    explicit Bootstrap(Loader load, QWidget* parent = nullptr);

    Face face() const { return m_face; }
    // The application root once loaded; null before.
    QWidget* root() const { return m_root; }
    QPushButton* retryButton() const { return m_retry; }
    // Why the last load failed, shown in smaller type under the storage error; empty before.
    QString failureReason() const;
    int loadCount() const { return m_generation; }

    // Starts a new load (the "Retry" button).
    void retry();

signals:
    void faceChanged(mirun::ui::Bootstrap::Face face);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> load();
    void showFace(Face face);

    Loader m_load;
    QStackedLayout* m_faces;
    QWidget* m_loadingFace;
    QWidget* m_failedFace;
    QLabel* m_reason;
    QPushButton* m_retry;
    QWidget* m_root = nullptr;
    Face m_face = Face::loading;
    int m_generation = 0;
};

} // namespace mirun::ui
