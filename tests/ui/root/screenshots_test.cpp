// Saves pictures of the outermost screens under the build folder ("screenshots/") so that a
// person can look at them; the checks here are only that each picture shows its screen.

#include "support/platform/fake_user_verification.h"
#include "support/qt_printers.h"
#include "ui/common/completion.h"
#include "ui/common/env_label.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/common/panel_rows.h"
#include "ui/common/section.h"
#include "ui/root/bootstrap.h"
#include "ui/root/lock_gate.h"
#include "ui/ui_test_window.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;

// Shared by all the pictures here. A grabbed image can have more pixels than this on a scaled
// display, so inkShare reads the size from the image.
const QSize windowSize(1280, 720);

QString screenshotPath(const QString& name)
{
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    // mkpath creates missing parent folders and also succeeds when the folder exists, so the tests
    // can run in any order. Saving under a name used before replaces that picture.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

QImage save(QWidget& widget, const QString& name)
{
    settle();
    // grab() makes the widget paint itself into a pixmap, so the result does not depend on other
    // windows on the screen. Settling first lets pending changes reach the picture.
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(screenshotPath(name)));
    return image;
}

// The share of pixels that are not the background colour: a blank picture has none.
double inkShare(const QImage& image)
{
    const QRgb background = QColor::fromRgba(appTheme().palette.background).rgb();
    qint64 ink = 0;
    // Looks at every second pixel in both directions, a quarter of the image. At 1280 by 720 that
    // is 640 * 360 = 230400 samples, so a share above 0.001 needs at least 231 that differ from
    // the background.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            // The mask drops the alpha byte, so only red, green and blue are compared.
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++ink;
        }
    }
    return double(ink) / ((image.width() / 2) * (image.height() / 2));
}

// A loader that can only fail: it waits for the gate and then throws, whichever value it was
// given. The gate is passed by value so that the coroutine keeps its own copy while it is
// suspended.
QCoro::Task<std::unique_ptr<QWidget>> never(Completion<bool> gate)
{
    co_await gate;
    throw Failure(QStringLiteral("not loaded"));
}

TEST(Screenshots, LoadingScreen)
{
    mirun::testing::applyThemeOnce();
    Completion<bool> gate;
    Bootstrap bootstrap([gate] { return never(gate); });
    bootstrap.resize(windowSize);
    bootstrap.show();

    // Taken while the gate is still open, which keeps the loading face on screen. Completing the
    // gate afterwards lets the waiting loader end before the test does.
    const QImage image = save(bootstrap, QStringLiteral("loading"));

    EXPECT_GT(inkShare(image), 0.001);
    gate.complete(false);
    settle();
}

TEST(Screenshots, StorageErrorFace)
{
    mirun::testing::applyThemeOnce();
    Completion<bool> gate;
    Bootstrap bootstrap([gate] { return never(gate); });
    bootstrap.resize(windowSize);
    bootstrap.show();
    gate.complete(false);
    settle();
    // The ink check cannot tell one face from another, so the right face is confirmed before the
    // picture is taken.
    ASSERT_EQ(bootstrap.face(), Bootstrap::Face::failed);

    const QImage image = save(bootstrap, QStringLiteral("storage-error"));

    EXPECT_GT(inkShare(image), 0.001);
}

TEST(Screenshots, LockScreenWithMessage)
{
    auto window = mirun::testing::shownWindow(windowSize);
    auto verification = std::make_shared<mirun::testing::FakeUserVerification>();
    verification->answerWith(mirun::testing::FakeUserVerification::Answer::refused);
    auto* gate = new LockGate(new Navigator, verification);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gate);
    gate->setLockEnabled(true);
    // The first picture shows the lock screen before any attempt. The refused unlock that follows
    // adds the message, and only that second picture is measured.
    save(*window, QStringLiteral("lock"));
    gate->unlock();
    settle();

    const QImage image = save(*window, QStringLiteral("lock-cancelled"));

    EXPECT_GT(inkShare(image), 0.001);
}

TEST(Screenshots, FormDialogAndPageElements)
{
    auto window = mirun::testing::shownWindow(windowSize);
    auto* navigator = new Navigator;
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->addWidget(new Section(QStringLiteral("Connection"), true));
    auto* envRow = new QWidget;
    auto* envLayout = new QHBoxLayout(envRow);
    envLayout->addWidget(new QLabel(QStringLiteral("web-1")));
    envLayout->addWidget(new EnvLabel(QStringLiteral("Production")));
    envLayout->addWidget(new EnvLabel(QStringLiteral("Staging")));
    envLayout->addStretch(1);
    column->addWidget(new PanelRows({new QLabel(QStringLiteral("Keepalive interval")), envRow,
                                     new QLabel(QStringLiteral("Connection timeout"))}));
    column->addWidget(new Section(QStringLiteral("Security")));
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->addWidget(new QPushButton(QStringLiteral("Outlined")));
    auto* filled = new QPushButton(QStringLiteral("Filled"));
    // The property is set before the button is first shown, so it is already there when the style
    // is first applied. The button without it shows the default look.
    filled->setProperty("kind", QStringLiteral("filled"));
    buttonRow->addWidget(filled);
    auto* text = new QPushButton(QStringLiteral("Text"));
    text->setProperty("kind", QStringLiteral("text"));
    buttonRow->addWidget(text);
    buttonRow->addStretch(1);
    column->addWidget(buttons);
    // Takes up the spare height, so the rows stay together at the top of the page.
    column->addStretch(1);
    navigator->setRoot(page);
    // Saved before the message and the dialog appear over the page.
    save(*window, QStringLiteral("page-elements"));
    message(page, QStringLiteral("Snippet saved"), 16);

    FormOptions options;
    options.action = QStringLiteral("Connect");
    options.checkLabel = QStringLiteral("Save password on this device");
    options.note = QStringLiteral("alice@web-1.example.com:22");
    auto task = fields(page, QStringLiteral("Password for alice"),
                       {{QStringLiteral("Password"), {}, true, false, std::nullopt}}, options);
    settle();
    auto* dialog = navigator->findChild<FormDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Submits the form without entering a password; the picture then shows the dialog after that
    // attempt.
    dialog->submit();

    const QImage image = save(*window, QStringLiteral("form-dialog"));

    // Ten times the share asked of the other screens, about 2304 samples at this size, because a
    // page with a dialog over it fills far more than a few lines of text.
    EXPECT_GT(inkShare(image), 0.01);
    dialog->dismiss();
    settle();
}

} // namespace
} // namespace mirun::ui
