/*
 * Stacks a loading face and a failure face, and runs the loader as a coroutine that decides what
 * comes next. The constructor starts the first load, and retry starts another until one succeeds.
 * A generation number ties each result to its load, so that only the latest may change the screen.
 * On success the loaded root joins the stack and the two faces are deleted, which is why their
 * pointers become null.
 */
#include "ui/root/bootstrap.h"

#include "core/failure.h"
#include "ui/appearance/app_theme.h"
#include "ui/brand_art/brand_art.h"
#include "ui/common/button_keys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcBootstrap, "mirun.ui.bootstrap")

namespace mirun::ui {

Bootstrap::Bootstrap(Loader load, QWidget* parent)
    : QWidget(parent)
    , m_load(std::move(load))
    , m_faces(new QStackedLayout(this))
    , m_loadingFace(new QWidget)
    , m_failedFace(new QWidget)
    , m_reason(new QLabel)
    , m_retry(new QPushButton(retryLabel))
{
    setObjectName(QStringLiteral("bootstrap"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgba(appTheme().palette.background));
    setPalette(background);

    auto* loading = new QVBoxLayout(m_loadingFace);
    loading->addWidget(new Brand(brandWidth), 0, Qt::AlignCenter);

    auto* text = new QLabel(storageUnavailable);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(AppTheme::uiFont(16));
    // The reason is for the user to act on (or report): on Windows nobody sees stderr.
    m_reason->setObjectName(QStringLiteral("storageFailureReason"));
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    // Error text is shown literally, so characters that look like markup stay readable.
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->setFont(AppTheme::uiFont(12));
    m_reason->setMaximumWidth(560);
    QPalette muted = m_reason->palette();
    muted.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    m_reason->setPalette(muted);
    m_retry->setProperty("kind", QStringLiteral("text"));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, &Bootstrap::retry);
    auto* failed = new QVBoxLayout(m_failedFace);
    failed->setSpacing(12);
    failed->addStretch(1);
    failed->addWidget(text, 0, Qt::AlignHCenter);
    // Centred, as wide as it may be, and wrapped when the window is narrower.
    auto* reasonRow = new QHBoxLayout;
    reasonRow->addStretch(1);
    // The stretch of 100 against 1 and 1 gives the label nearly the whole row, about 400 of 408
    // pixels, until it reaches its maximum of 560; the side stretches share the rest.
    reasonRow->addWidget(m_reason, 100);
    reasonRow->addStretch(1);
    failed->addLayout(reasonRow);
    failed->addWidget(m_retry, 0, Qt::AlignHCenter);
    failed->addStretch(1);

    m_faces->addWidget(m_loadingFace);
    m_faces->addWidget(m_failedFace);
    // The loading face is announced from inside the constructor, before a caller can connect to
    // faceChanged.
    retry();
}

void Bootstrap::retry()
{
    // Once ready, the loading and failure faces are gone, so another load would have nothing to
    // show.
    if (m_face == Face::ready)
        return;
    // The task is not awaited; the coroutine runs on by itself, and load turns the loader's
    // exceptions into a reason.
    load();
}

QCoro::Task<> Bootstrap::load()
{
    // With load 1 still waiting, a retry makes this 2; load 1 then returns holding 1 and its
    // result is dropped.
    const int generation = ++m_generation;
    showFace(Face::loading);
    // The widget may be destroyed during the await. After it, only locals are used until this
    // pointer has been checked, and that check must come before m_generation is read.
    QPointer<Bootstrap> self(this);
    std::unique_ptr<QWidget> root;
    QString reason;
    try {
        root = co_await m_load();
    } catch (const Failure& error) {
        reason = error.message();
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("An unknown error stopped the loading.");
    }
    // A loader that returns null without throwing also counts as failed, with an empty reason.
    if (!root)
        qCWarning(lcBootstrap) << "Loading the workspace failed:" << reason;
    // A newer load (or the screen's end) makes this result stale; a root built for it is dropped.
    if (!self || generation != m_generation)
        co_return;
    if (!root) {
        m_reason->setText(reason);
        showFace(Face::failed);
        co_return;
    }
    // Adding the root to the stack makes it a child of this widget, which then owns it, so the
    // unique_ptr has to let go. m_root must be set before showFace reads it.
    m_root = root.release();
    m_faces->addWidget(m_root);
    showFace(Face::ready);
}

void Bootstrap::keyPressEvent(QKeyEvent* event)
{
    // "Retry" has the focus on the error face.
    if (pressFocusedButton(this, event))
        return;
    QWidget::keyPressEvent(event);
}

QString Bootstrap::failureReason() const
{
    // The label is null once the root is shown, and the reason is then empty.
    return m_reason ? m_reason->text() : QString();
}

void Bootstrap::showFace(Face face)
{
    m_face = face;
    switch (face) {
    case Face::loading:
        m_faces->setCurrentWidget(m_loadingFace);
        break;
    case Face::failed:
        m_faces->setCurrentWidget(m_failedFace);
        m_retry->setFocus(Qt::OtherFocusReason);
        break;
    case Face::ready:
        m_faces->setCurrentWidget(m_root);
        // The root replaces this frame: the faces are not needed any more.
        m_loadingFace->deleteLater();
        // Deletion is deferred because a loader that finishes without suspending brings us here
        // while the Retry button's click is still being handled. The button and the reason label
        // go with this face.
        m_failedFace->deleteLater();
        m_loadingFace = m_failedFace = nullptr;
        m_retry = nullptr;
        m_reason = nullptr;
        break;
    }
    // Emitted last, so listeners already see the new face and, when ready, the cleared pointers.
    emit faceChanged(face);
}

} // namespace mirun::ui
