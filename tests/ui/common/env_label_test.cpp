/*
 * Pins the colours, the painting and the width behaviour of an environment pill. A table of names
 * runs through one parameterised test, which compares the production flag and the text, border and
 * fill colours with exact values. Two plain tests then render a label off screen, one to read a
 * pixel of the fill and one to squeeze a long name. Each test calls applyThemeOnce before it
 * builds its label.
 */
#include "support/qt_printers.h"
#include "ui/common/env_label.h"
#include "ui/ui_test_window.h"

#include <QImage>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

struct EnvCase {
    const char* environment;
    bool production;
};

class EnvLabelColours : public ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvLabelColours, ProductionInAnyCaseIsAmberAndEverythingElseNeutral)
{
    mirun::testing::applyThemeOnce();
    const EnvLabel label(QString::fromUtf8(GetParam().environment));

    EXPECT_EQ(label.isProduction(), GetParam().production);
    if (GetParam().production) {
        EXPECT_EQ(label.textColour().rgba(), 0xFFFFBC54u);
        EXPECT_EQ(label.borderColour().rgba(), 0xFFFFBC54u);
        EXPECT_EQ(label.fillColour().rgba(), 0xFF30271Au);
    } else {
        EXPECT_EQ(label.textColour().rgba(), 0xFFBDC7D0u);
        EXPECT_EQ(label.borderColour().rgba(), 0xFF545A60u);
        EXPECT_EQ(label.fillColour().rgba(), 0xFF252A2Du);
    }
}

// The last four rows mark the limits of the match: "prod" is too short, "production " has a
// trailing space that is not trimmed, and an empty name is neutral too. Cases are named by index,
// Case0 to Case7, because gtest names may hold neither spaces nor nothing at all.
INSTANTIATE_TEST_SUITE_P(Environments, EnvLabelColours,
                         ::testing::Values(EnvCase{"production", true}, EnvCase{"PRODUCTION", true},
                                           EnvCase{"Production", true}, EnvCase{"pRoDuCtIoN", true},
                                           EnvCase{"Staging", false}, EnvCase{"prod", false},
                                           EnvCase{"production ", false}, EnvCase{"", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(EnvLabel, PaintsItsFillInsideThePill)
{
    mirun::testing::applyThemeOnce();
    EnvLabel label(QStringLiteral("Production"));
    label.resize(label.sizeHint());

    const QImage image = label.grab().toImage();

    // Halfway down the left side the rounded corners are out of the way, and x = 3 is past the
    // edge. Comparing rgb() leaves alpha out of it.
    const QColor centreLeft = image.pixelColor(3, image.height() / 2);
    EXPECT_EQ(centreLeft.rgb(), QColor::fromRgba(0xFF30271A).rgb());
}

TEST(EnvLabel, ALongTextIsCutToTheWidthItGets)
{
    mirun::testing::applyThemeOnce();
    EnvLabel label(QStringLiteral("a very long environment name that does not fit"));
    label.resize(60, label.sizeHint().height());

    // The label would like more than 60 pixels but accepts 60, which is what lets a layout squeeze
    // it.
    EXPECT_GT(label.sizeHint().width(), 60);
    EXPECT_LE(label.minimumSizeHint().width(), 60);
    EXPECT_FALSE(label.grab().isNull());
}

} // namespace
} // namespace mirun::ui
