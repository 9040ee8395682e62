#include "host_window.h"

#include "app.h"
#include "platform_integration.h"

#include <QCloseEvent>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace mirun::launcher {

HostWindow::HostWindow()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

HostWindow::~HostWindow() = default;

bool HostWindow::create(const QString& title, QPoint origin, QSize size,
                        const QByteArrayList& arguments)
{
    std::unique_ptr<QWidget> view;
    try {
        view = createApplicationView(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    if (!view)
        return false;
    m_view = view.release();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setWindowTitle(title);
    // Qt's coordinates are logical pixels already; the platform scales them per monitor.
    setGeometry(QRect(origin, size));
    decorateWindow(*this);
    m_view->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, &HostWindow::showAfterFirstFrame);
    return true;
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    // The application root goes first: it disposes the sessions before the loop ends.
    delete m_view;
    m_view = nullptr;
    event->accept();
}

void HostWindow::showAfterFirstFrame()
{
    if (!m_view)
        return;
    // Render one complete frame off screen first (layout, style, fonts), then show it.
    QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    render(&frame);
    showNormal();
}

} // namespace mirun::launcher
