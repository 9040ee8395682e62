// Pictures of the host form page, the Quick Connect dialog and the connection guide under the
// build folder ("screenshots/"), for a person to look at; the checks are only that each shows
// its screen.

#include "support/qt_printers.h"
#include "ui/common/app_bar_page.h"
#include "ui/connection_guide/connection_guide.h"
#include "ui/host_form/drop_down.h"
#include "ui/host_form/host_form_fixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HostFormFixture;
using mirun::testing::settle;

// Renders the widget into an image of its own size and saves it as a PNG. It settles and waits
// briefly first, so that pending layout and painting are finished before the picture is taken. An
// existing picture with the same name is overwritten.
QImage saveShot(QWidget& widget, const QString& name)
{
    settle();
    QTest::qWait(20);
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    // QImage::save() does not create folders, so the path has to exist first.
    QDir().mkpath(dir);
    // The window's own background, as the application window paints it.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through wherever the widget paints
    // nothing.
    image.fill(QColor::fromRgba(appTheme().palette.background));
    widget.render(&image);
    EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    return image;
}

class HostFormScreenshots : public HostFormFixture {
protected:
    void SetUp() override
    {
        // Has to run first: it creates the navigator and workspace used below.
        HostFormFixture::SetUp();
        // A page under the dialog, as the home screen would be.
        navigator->setRoot(new PlaceholderPage(QStringLiteral("Hosts"),
                                               QStringLiteral("Your saved servers show here.")));
        // openPage() and openQuickConnect() start from home, so it must point to the new root.
        home = navigator->currentPage();
        // Carries the same id as the keyId in example(), so that the profile refers to a key the
        // workspace has.
        workspace->keys().append(
            KeyInfo{QStringLiteral("00000000000000c3"), QStringLiteral("Work laptop"), {}, false});
        settle();
    }

    Host example() const
    {
        Host host{.id = QStringLiteral("00000000000000a1"),
                  .endpoint =
                      Endpoint::parse(QStringLiteral("deploy@api.staging.example.com:2222"))};
        host.label = QStringLiteral("Staging API");
        host.group = QStringLiteral("Infrastructure");
        host.environment = QStringLiteral("Staging");
        host.keyId = QStringLiteral("00000000000000c3");
        host.tmux = true;
        return host;
    }
};

TEST_F(HostFormScreenshots, AddServerPage)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    form->addressField()->input()->setFocus();
    type(form->addressField(), QStringLiteral("root@203.0.113.10"));

    const QImage image = saveShot(*window, QStringLiteral("host_form_add"));

    EXPECT_EQ(image.size(), windowSize);
    navigator->pop();
}

TEST_F(HostFormScreenshots, ServerProfilePageWithAnError)
{
    HostForm* form = openPage(example());
    ASSERT_NE(form, nullptr);
    // Above 65535, the highest port number, so submitting leaves an error on the field.
    type(form->portField(), QStringLiteral("99999"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    settle();
    // Makes sure the form was refused, since the pictures are meant to show the page with its
    // error.
    ASSERT_FALSE(form->portField()->error().isEmpty());

    saveShot(*window, QStringLiteral("host_form_edit"));
    window->resize(480, 720);
    // The same page at a smaller width, with the error still showing.
    saveShot(*window, QStringLiteral("host_form_edit_narrow"));
    navigator->pop();
}

TEST_F(HostFormScreenshots, QuickConnectDialog)
{
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);

    saveShot(*window, QStringLiteral("quick_connect"));

    // The address names alice and the user name field bob; this contradiction produces the error
    // checked below.
    type(dialog->form()->addressField(), QStringLiteral("alice@203.0.113.10"));
    type(dialog->form()->usernameField(), QStringLiteral("bob"));
    QTest::mouseClick(dialog->form()->optionsToggle(), Qt::LeftButton);
    QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(dialog->form()->usernameField()->error().isEmpty());
    saveShot(*window, QStringLiteral("quick_connect_options"));
    window->resize(1280, 400);
    saveShot(*window, QStringLiteral("quick_connect_short"));
    window->resize(420, 720);
    saveShot(*window, QStringLiteral("quick_connect_narrow"));

    // Back to the normal size, so that the popup opens over the usual layout and not the narrow
    // one.
    window->resize(1280, 720);
    settle();
    dialog->form()->identityChoice()->box()->showPopup();
    settle();
    // The popup is a top-level window of its own, so rendering the main window would leave it out.
    // The list view's window() leads to it.
    QWidget* popup = dialog->form()->identityChoice()->box()->view()->window();
    saveShot(*popup, QStringLiteral("quick_connect_identity_popup"));
    // Closed before the dialog that owns the box is dismissed.
    dialog->form()->identityChoice()->box()->hidePopup();
    dialog->dismiss();
}

TEST_F(HostFormScreenshots, ConnectionGuide)
{
    openConnectionGuide(home);
    settle();
    // Checks that the guide really is the current page; otherwise the pictures would quietly show
    // the root page.
    ASSERT_NE(qobject_cast<ConnectionGuide*>(navigator->currentPage()), nullptr);

    saveShot(*window, QStringLiteral("connection_guide"));
    window->resize(480, 720);
    saveShot(*window, QStringLiteral("connection_guide_narrow"));
}

} // namespace
} // namespace mirun::ui
