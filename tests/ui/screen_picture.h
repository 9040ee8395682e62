#pragma once

// Pictures of what the screen shows, taken from the window system (the X server's pixels on
// xcb), not from a widget painting itself into an image: a page that leaves old pixels
// behind, a focus ring and a cursor show as a person sees them.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace mirun::testing {

// True on a real window system, where focus, activation and stale pixels behave as for users.
inline bool onWindowSystem()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The screen's pixels under `widget`, once what is due has been painted and handed to the
// window system.
inline QImage screenPicture(QWidget* widget)
{
    QWidget* window = widget->window();
    (void)QTest::qWaitForWindowExposed(window);
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // Paints whatever is due now and flushes it; a widget that leaves parts of itself unpainted
    // still leaves the old pixels there, as it does for the user.
    window->repaint();
    QScreen* screen = window->screen();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    return screen->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
        .toImage();
}

inline QString screenshotPath(const QString& name)
{
    const QString dir = QStringLiteral(MIRUN_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Saves the screen's picture of `widget` for a person to look at (named after the platform,
// so the offscreen and the X11 runs keep both).
inline QImage saveScreenPicture(QWidget* widget, const QString& name)
{
    const QImage picture = screenPicture(widget);
    picture.save(screenshotPath(name + QLatin1Char('-') + QGuiApplication::platformName()));
    return picture;
}

// How many pixels of `picture` (inside `area`, the whole picture when empty) are within
// `tolerance` of `colour` in every channel.
inline int pixelsNear(const QImage& picture, QRgb colour, int tolerance = 24, QRect area = {})
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect box = area.isNull() ? image.rect() : area.intersected(image.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = line[x];
            if (std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace mirun::testing
