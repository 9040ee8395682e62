#include "ui/session_card/elided_label.h"

#include <QFont>

#include <algorithm>
#include <gtest/gtest.h>

using mirun::ui::ElidedLabel;

namespace {

const QString kLong = QStringLiteral("one two three four five six seven eight nine ten eleven");

// The height a layout is given for a width: layouts ask many times, and the label keeps its
// answer, so every change that moves the lines must give a fresh one.
TEST(ElidedLabel, HeightFollowsTheTextTheFontAndTheLineRules)
{
    QFont font;
    font.setPixelSize(14);
    ElidedLabel label(QStringLiteral("short"), font, Qt::black, 3);
    const int oneLine = label.heightForWidth(400);
    EXPECT_EQ(label.heightForWidth(120), oneLine);

    label.setText(kLong);
    const int wrapped = label.heightForWidth(120);
    EXPECT_GT(wrapped, oneLine);
    EXPECT_LE(wrapped, 3 * oneLine);
    EXPECT_EQ(label.heightForWidth(4000), oneLine);
    EXPECT_EQ(label.heightForWidth(120), wrapped);

    label.setMaxLines(1);
    EXPECT_EQ(label.heightForWidth(120), oneLine);
    label.setMaxLines(3);
    EXPECT_EQ(label.heightForWidth(120), wrapped);
    label.setMaxLines(2);
    EXPECT_EQ(label.heightForWidth(120), std::min(wrapped, 2 * oneLine));
    label.setMaxLines(3);

    label.setLineHeight(2.0);
    EXPECT_GT(label.heightForWidth(4000), oneLine);
    label.setLineHeight(1.25);
    EXPECT_EQ(label.heightForWidth(4000), oneLine);

    QFont larger = font;
    larger.setPixelSize(28);
    label.setFont(larger);
    EXPECT_GT(label.heightForWidth(4000), oneLine);
    EXPECT_GT(label.heightForWidth(120), wrapped);
}

TEST(ElidedLabel, OneLineIsOneLineHighAtAnyWidth)
{
    QFont font;
    font.setPixelSize(14);
    ElidedLabel label(kLong, font, Qt::black, 1);
    const int height = label.heightForWidth(4000);
    for (const int width : {1, 40, 120, 400})
        EXPECT_EQ(label.heightForWidth(width), height) << width;
    label.setText(QString());
    EXPECT_EQ(label.heightForWidth(120), height);
}

} // namespace
