// The operating system's text size setting: Windows' percentage and GNOME's factor, read
// through GSettings as on a GNOME desktop (its keyfile back end stands in for dconf).

#include "platform/gnome_text_scale.h"
#include "platform/system_text_scale.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace mirun {
namespace {

TEST(SystemTextScale, WindowsPercentagesOutsideTheirRangeReadAsNormal)
{
    struct Case {
        QVariant stored;
        qreal expected;
    };
    const Case cases[] = {
        {QVariant(), 1.0},
        {QVariant(100), 1.0},
        {QVariant(150), 1.5},
        {QVariant(225), 2.25},
        {QVariant(99), 1.0},
        {QVariant(226), 1.0},
        {QVariant(QStringLiteral("175")), 1.75},
        {QVariant(QStringLiteral("big")), 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(textScaleFromWindowsPercent(c.stored), c.expected)
            << c.stored.toString().toStdString();
}

TEST(SystemTextScale, DamagedFactorsReadAsNormal)
{
    EXPECT_DOUBLE_EQ(SystemTextScale::sane(1.25), 1.25);
    EXPECT_DOUBLE_EQ(SystemTextScale::sane(0.4), 1.0);
    EXPECT_DOUBLE_EQ(SystemTextScale::sane(3.5), 1.0);
    EXPECT_DOUBLE_EQ(SystemTextScale::sane(std::numeric_limits<qreal>::quiet_NaN()), 1.0);
    EXPECT_DOUBLE_EQ(SystemTextScale::sane(std::numeric_limits<qreal>::infinity()), 1.0);
}

#ifndef _WIN32

// GSettings picks its back end and the user's config folder once per process, so this is the
// first and only use of GSettings in the test's process.
class GnomeSettingsFile {
public:
    GnomeSettingsFile()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("glib-2.0/settings"));
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    void write(const QByteArray& value)
    {
        QFile file(m_dir.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[org/gnome/desktop/interface]\ntext-scaling-factor=" + value + "\n");
    }

private:
    QTemporaryDir m_dir;
};

TEST(SystemTextScale, FollowsGnomesTextScalingFactor)
{
    GnomeSettingsFile settings;
    settings.write("1.5");

    GnomeTextScale scale;
    QSignalSpy changes(&scale, &SystemTextScale::changed);
    const qreal first = scale.factor();

    struct Step {
        QByteArray stored;
        qreal expected;
    };
    const Step steps[] = {{"2.0", 2.0}, {"1.25", 1.25}, {"'huge'", 1.0}};
    for (const Step& step : steps) {
        changes.clear();
        settings.write(step.stored);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, 5000))
            << step.stored.constData();
        EXPECT_DOUBLE_EQ(scale.factor(), step.expected) << step.stored.constData();
    }

    EXPECT_DOUBLE_EQ(first, 1.5);
}

#endif

} // namespace
} // namespace mirun
