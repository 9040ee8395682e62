// Pictures of the settings screens under the build folder ("screenshots/") for a person to look
// at, each in a wide and a narrow window: the Settings tab on the home screen, the key manager,
// trusted hosts, diagnostics, About, the licences, the privacy policy, terminal preferences and
// the keyboard row. The checks are only that each picture shows its screen.

#include "core/keys/key_generation.h"
#include "core/storage/diagnostic.h"
#include "support/qt_printers.h"
#include "ui/common/license_registry.h"
#include "ui/home/home.h"
#include "ui/home/home_navigation.h"
#include "ui/settings/bundled_licenses.h"
#include "ui/settings/settings_fixture.h"
#include "ui/settings/terminal_preferences.h"
#include "ui/settings/trusted_hosts_page.h"

#include <QDir>
#include <QImage>

using namespace mirun;
using namespace mirun::testing;

namespace {

QString screenshotPath(const QString& name)
{
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

struct ShotSize {
    const char* name;
    QSize size;
};

class SettingsScreenshots : public SettingsFixture, public ::testing::WithParamInterface<ShotSize> {
protected:
    void SetUp() override
    {
        windowSize = GetParam().size;
        SettingsFixture::SetUp();
        ui::LicenseRegistry::reset();
        ui::registerFontLicenses();
        ui::registerLibraryLicenses();
        home = new ui::Home;
        navigator->setRoot(home);
        settle();
        home->rail()->item(ui::Home::settingsTab)->click();
        home->bar()->item(ui::Home::settingsTab)->click();
        settle();
        settings = home->findChild<ui::SettingsPage*>();
    }
    void TearDown() override { ui::LicenseRegistry::reset(); }

    void save(const QString& page)
    {
        // Pages that were left go now, as they would on the next turn of a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        QTest::qWait(50);
        settle();
        // Rendered onto the window colour: an offscreen grab leaves the see-through scrolled
        // columns unpainted, which a real screen never shows.
        QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromRgba(ui::appTheme().palette.background));
        window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(
            screenshotPath(QStringLiteral("settings-%1-%2").arg(page, GetParam().name))));
    }

    void openLink(const QString& row)
    {
        while (navigator->depth() > 1)
            navigator->pop();
        settings->link(row)->click();
        settle();
    }

    ui::Home* home = nullptr;
};

TEST_P(SettingsScreenshots, EveryPage)
{
    await(workspace->addKey(QStringLiteral("laptop"),
                            generatePrivateKeyText(QStringLiteral("laptop"), std::nullopt),
                            std::nullopt));
    const KeyInfo deploy = await(workspace->addKey(
        QStringLiteral("deploy key for the production bastion and the night shift"),
        generatePrivateKeyText(QStringLiteral("deploy"), std::nullopt), std::nullopt));
    workspace->keys()[1].encrypted = true;
    workspace->preferences().preferredKey = deploy.id;
    await(workspace->persist());
    secure->set(
        QStringLiteral("trusted-hosts.v1"),
        QStringLiteral(
            "{\"[\\\"bastion.example.org\\\",2222]\":\"SHA256:"
            "uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s\","
            "\"[\\\"10.20.0.11\\\",22]\":\"SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU\"}"));
    workspace->log(Diagnostic::connectionStarted);
    workspace->log(Diagnostic::connected);
    workspace->log(Diagnostic::connectionClosed);
    settle();

    save(QStringLiteral("tab"));
    openLink(QStringLiteral("Key manager"));
    save(QStringLiteral("key-manager"));
    openLink(QStringLiteral("Trusted hosts"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shownBody<ui::TrustedHostsPage>()->rows().size() == 2; }));
    save(QStringLiteral("trusted-hosts"));
    openLink(QStringLiteral("Diagnostics"));
    save(QStringLiteral("diagnostics"));
    openLink(QStringLiteral("About Mirun"));
    save(QStringLiteral("about"));
    settings->window()->findChild<ui::LinkRow*>(QStringLiteral("licensesRow"))->click();
    settle();
    save(QStringLiteral("licenses"));
    for (ui::LinkRow* row : currentPage()->findChildren<ui::LinkRow*>())
        if (row->title() == QStringLiteral("Botan"))
            row->click();
    save(QStringLiteral("license-text"));
    openLink(QStringLiteral("Privacy policy"));
    save(QStringLiteral("privacy"));
    openLink(QStringLiteral("Terminal preferences"));
    save(QStringLiteral("terminal"));
    shownBody<ui::TerminalPreferences>()->keyRowLink()->click();
    settle();
    save(QStringLiteral("keyboard-row"));
    openLink(QStringLiteral("Key manager"));
    navigator->pop();
    settings->keepaliveRow()->click();
    ASSERT_NE(waitForDialog<ui::FormDialog>(), nullptr);
    save(QStringLiteral("keepalive-dialog"));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsScreenshots,
                         ::testing::Values(ShotSize{"wide", QSize(1280, 800)},
                                           ShotSize{"narrow", QSize(400, 820)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
