/*
 * Drives the start-up screen through its loading, failed and ready faces with a loader whose
 * outcome each test decides. Constructing a Bootstrap starts a load, which waits on a Completion
 * kept in the loader's pending list. answer() completes the oldest entry and settles, so the
 * matching face can be checked right after it. A failed load offers a retry button, and pressing
 * it calls the loader again from the start.
 */
#include "core/failure.h"
#include "support/qt_printers.h"
#include "ui/common/completion.h"
#include "ui/root/bootstrap.h"
#include "ui/screen_picture.h"
#include "ui/ui_test_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;

// Returns only the texts a person could read now. isVisible() also requires the root to be shown,
// so labels on a hidden face are left out and a root that was never shown gives an empty list.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&root) && label->isVisible())
            texts.append(label->text());
    }
    return texts;
}

// A loader the test answers by hand: each load waits for the next `answer`.
struct ScriptedLoader {
    QList<Completion<bool>> pending;
    int loads = 0;

    Bootstrap::Loader loader()
    {
        // The closure captures this, so the ScriptedLoader has to outlive every Bootstrap that
        // uses it; the tests declare it first for that reason. The lambda only forwards to load()
        // and is no coroutine itself, so a suspended load does not depend on the closure staying
        // alive.
        return [this]() -> QCoro::Task<std::unique_ptr<QWidget>> { return load(); };
    }

    QCoro::Task<std::unique_ptr<QWidget>> load()
    {
        ++loads;
        Completion<bool> answer;
        // The list gets a copy that shares its result with the local one: completing the copy in
        // answer() is what resumes the co_await below.
        pending.append(answer);
        const bool succeed = co_await answer;
        if (!succeed)
            throw Failure(QStringLiteral("The preferences at /home/user/.config/Mirun/Mirun.ini "
                                         "hold \"Generbl/workspace.v1\", which this program did "
                                         "not write."));
        auto root = std::make_unique<QLabel>(QStringLiteral("root"));
        root->setObjectName(QStringLiteral("root"));
        co_return root;
    }

    void answer(bool succeed)
    {
        // Needs a load that is already waiting, as takeFirst() must not run on an empty list. Each
        // call uses up one entry, so a retry has to add a new one before the next answer.
        pending.takeFirst().complete(succeed);
        settle();
    }
};

TEST(Bootstrap, ShowsTheBrandWhileLoading)
{
    mirun::testing::applyThemeOnce();
    ScriptedLoader loader;
    Bootstrap bootstrap(loader.loader());
    bootstrap.show();

    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::loading);
    EXPECT_EQ(loader.loads, 1);
    EXPECT_FALSE(shownTexts(bootstrap).contains(QStringLiteral("Device storage is unavailable.")));
    // Lets the suspended load finish before the screen and the loader are destroyed.
    loader.answer(true);
}

TEST(Bootstrap, AFailedLoadShowsTheStorageErrorWithRetry)
{
    mirun::testing::applyThemeOnce();
    ScriptedLoader loader;
    Bootstrap bootstrap(loader.loader());
    bootstrap.resize(900, 600);
    bootstrap.show();

    loader.answer(false);
    mirun::testing::saveScreenPicture(&bootstrap, QStringLiteral("storage-unavailable"));

    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::failed);
    EXPECT_TRUE(shownTexts(bootstrap).contains(QStringLiteral("Device storage is unavailable.")));
    // The reason under it, for someone who never sees the program's error output.
    const QString reason = QStringLiteral("The preferences at /home/user/.config/Mirun/Mirun.ini "
                                          "hold \"Generbl/workspace.v1\", which this program "
                                          "did not write.");
    EXPECT_TRUE(shownTexts(bootstrap).contains(reason));
    EXPECT_EQ(bootstrap.failureReason(), reason);
    // Whole: as many lines as its width needs, none cut off.
    const auto* shownReason = bootstrap.findChild<QLabel*>(QStringLiteral("storageFailureReason"));
    ASSERT_NE(shownReason, nullptr);
    // Without a minimum width, a very narrow label with many short lines would also pass the
    // height check below.
    EXPECT_GE(shownReason->width(), 400);
    EXPECT_GE(shownReason->height(), shownReason->heightForWidth(shownReason->width()));
    ASSERT_NE(bootstrap.retryButton(), nullptr);
    EXPECT_TRUE(bootstrap.retryButton()->isVisible());
    EXPECT_EQ(bootstrap.retryButton()->text(), QStringLiteral("Retry"));
    EXPECT_EQ(bootstrap.root(), nullptr);
}

TEST(Bootstrap, RetryRunsTheWholeLoadAgainAndShowsTheMatchingFace)
{
    mirun::testing::applyThemeOnce();
    ScriptedLoader loader;
    Bootstrap bootstrap(loader.loader());
    bootstrap.show();
    loader.answer(false);

    QTest::mouseClick(bootstrap.retryButton(), Qt::LeftButton);
    // Checked without settling, so the click itself must start the second load and switch the face
    // back. The count goes from 1 to 2 here and to 3 after the next retry.
    EXPECT_EQ(loader.loads, 2);
    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::loading);
    loader.answer(false);
    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::failed);

    QTest::mouseClick(bootstrap.retryButton(), Qt::LeftButton);
    loader.answer(true);

    EXPECT_EQ(loader.loads, 3);
    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::ready);
    ASSERT_NE(bootstrap.root(), nullptr);
    EXPECT_EQ(bootstrap.root()->objectName(), QStringLiteral("root"));
    EXPECT_TRUE(bootstrap.root()->isVisible());
}

TEST(Bootstrap, AFailedLoadRetriesWithEnterOnTheFocusedRetry)
{
    mirun::testing::applyThemeOnce();
    ScriptedLoader loader;
    Bootstrap bootstrap(loader.loader());
    bootstrap.show();
    bootstrap.activateWindow();
    // A widget has focus only in an active window, so activation comes before the failure. The
    // test never calls setFocus: the failed face must focus its retry button by itself.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bootstrap));
    loader.answer(false);
    ASSERT_TRUE(bootstrap.retryButton()->hasFocus());

    QTest::keyClick(bootstrap.retryButton(), Qt::Key_Return);

    EXPECT_EQ(loader.loads, 2);
    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::loading);
    loader.answer(true);
    EXPECT_EQ(bootstrap.face(), Bootstrap::Face::ready);
}

TEST(Bootstrap, ARootBuiltAfterTheScreenIsGoneIsDropped)
{
    mirun::testing::applyThemeOnce();
    ScriptedLoader loader;
    auto bootstrap = std::make_unique<Bootstrap>(loader.loader());

    // The screen was never shown, yet one load is already waiting from its construction. Answering
    // it now resumes a load whose screen no longer exists, and the finished root has to be
    // discarded without touching that screen.
    bootstrap.reset();
    loader.answer(true);

    EXPECT_EQ(loader.loads, 1);
}

} // namespace
} // namespace mirun::ui
