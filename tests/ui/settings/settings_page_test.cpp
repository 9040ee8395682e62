/*
 * Tests the settings page itself: the two seconds dialogs, the links, the preferred key, the
 * layout at several widths and the app lock. The tables of cases share one pattern, which is to
 * set the starting state, act through the widget, then compare the workspace, the widget and the
 * message bar. Checking all three shows that a refused change leaves no trace in one of them. The
 * tests count on the starting values of 30 seconds for keepalive and 20 for timeout, and on
 * SettingsFixture building a new workspace for each test.
 */
#include "core/keys/key_generation.h"
#include "support/qt_printers.h"
#include "ui/host_form/drop_down.h"
#include "ui/host_form/switch_row.h"
#include "ui/settings/settings_fixture.h"
#include "ui/settings/settings_rows.h"

#include <QAbstractItemView>
#include <QLabel>

using namespace mirun;
using namespace mirun::testing;
using mirun::ui::SettingsPage;

namespace {

// One value typed into a seconds dialog and what should become of it.
struct SecondsCase {
    const char* name;
    bool timeout; // false: keepalive
    QString typed;
    std::optional<int> stored; // none: refused with the range message
};

class SecondsDialog : public SettingsFixture, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsDialog, StoresWholeNumbersInRangeAndRefusesTheRest)
{
    // The table covers both dialogs. The timeout flag picks the row, range, title and preference
    // together, so they can't get mixed up.
    const SecondsCase& example = GetParam();
    SettingsPage::SecondsRange range =
        example.timeout ? SettingsPage::timeoutRange : SettingsPage::keepaliveRange;
    // Kept for two checks: the dialog must open with the current value filled in, and a refused
    // entry must leave it unchanged.
    const int before =
        example.timeout ? workspace->preferences().timeout : workspace->preferences().keepalive;

    QTest::mouseClick(example.timeout ? settings->timeoutRow() : settings->keepaliveRow(),
                      Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(),
              example.timeout ? SettingsPage::timeoutTitle : SettingsPage::keepaliveTitle);
    EXPECT_EQ(dialog->fieldWidgets()[0]->label(), QStringLiteral("Seconds"));
    EXPECT_EQ(dialog->fieldWidgets()[0]->text(), QString::number(before));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Save"));
    answer(dialog, {example.typed});

    const int after =
        example.timeout ? workspace->preferences().timeout : workspace->preferences().keepalive;
    // Tests whether a value is present, not whether it is nonzero, so the keepalive case that
    // stores 0 takes this branch.
    if (example.stored) {
        EXPECT_EQ(after, *example.stored);
        // Builds the piece of JSON to look for, such as "keepalive":45 for the input with spaces
        // around it.
        const QString member = QStringLiteral("\"%1\":%2")
                                   .arg(example.timeout ? "timeout" : "keepalive")
                                   .arg(*example.stored);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return preferences->value(QStringLiteral("workspace.v1"))
                .value_or(QString())
                .contains(member);
        }));
        // The page's Value widgets come in row order, keepalive first and timeout second. They are
        // found once and then polled, so the page must update them in place instead of making new
        // ones.
        const QList<ui::Value*> values = settings->findChildren<ui::Value*>();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return values[example.timeout ? 1 : 0]->text() ==
                   QString::number(*example.stored) + QStringLiteral(" s");
        }));
    } else {
        EXPECT_EQ(after, before);
        // The message names the limits of the same range that refused the entry.
        EXPECT_TRUE(waitForMessage(SettingsPage::rangeMessage(range)));
    }
}

// Tries the limits and the numbers just outside them: 600 is stored and 601 refused, 3 is stored
// and 2 refused. Spaces around a number are dropped, but spaces alone are refused. 99999999999
// doesn't fit a 32-bit int and must be refused, not cut down to some other number.
INSTANTIATE_TEST_SUITE_P(
    SettingsPage, SecondsDialog,
    ::testing::Values(
        SecondsCase{"KeepaliveZero", false, QStringLiteral("0"), 0},
        SecondsCase{"KeepaliveMaximum", false, QStringLiteral("600"), 600},
        SecondsCase{"KeepaliveWithSpaces", false, QStringLiteral(" 45 "), 45},
        SecondsCase{"KeepaliveAboveRange", false, QStringLiteral("601"), std::nullopt},
        SecondsCase{"KeepaliveNegative", false, QStringLiteral("-1"), std::nullopt},
        SecondsCase{"KeepaliveFraction", false, QStringLiteral("2.5"), std::nullopt},
        SecondsCase{"KeepaliveBlank", false, QStringLiteral("   "), std::nullopt},
        SecondsCase{"KeepaliveText", false, QStringLiteral("thirty"), std::nullopt},
        SecondsCase{"KeepaliveHuge", false, QStringLiteral("99999999999"), std::nullopt},
        SecondsCase{"TimeoutMinimum", true, QStringLiteral("3"), 3},
        SecondsCase{"TimeoutMaximum", true, QStringLiteral("180"), 180},
        SecondsCase{"TimeoutBelowRange", true, QStringLiteral("2"), std::nullopt},
        SecondsCase{"TimeoutAboveRange", true, QStringLiteral("181"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The note shown in the dialog and the message shown after a refusal are worded differently, but
// both take their limits from the range.
TEST(SettingsPageTexts, NotesAndMessagesNameTheRange)
{
    EXPECT_EQ(SettingsPage::rangeNote(SettingsPage::keepaliveRange),
              QStringLiteral("Enter 0\u2013600 seconds."));
    EXPECT_EQ(SettingsPage::rangeNote(SettingsPage::timeoutRange),
              QStringLiteral("Enter 3\u2013180 seconds."));
    EXPECT_EQ(SettingsPage::rangeMessage(SettingsPage::keepaliveRange),
              QStringLiteral("Enter a whole number from 0 to 600."));
    EXPECT_EQ(SettingsPage::rangeMessage(SettingsPage::timeoutRange),
              QStringLiteral("Enter a whole number from 3 to 180."));
    // The parser refuses empty text on its own, although the dialog stops an empty field before
    // that.
    EXPECT_FALSE(SettingsPage::parseSeconds(QString(), SettingsPage::keepaliveRange).has_value());
    // 0x10 would be 16, well within the range, if the prefix were understood. Only decimal digits
    // count.
    EXPECT_FALSE(SettingsPage::parseSeconds(QStringLiteral("0x10"), SettingsPage::keepaliveRange)
                     .has_value());
}

TEST_F(SettingsFixture, SecondsDialogShowsItsNoteAndAnEmptyFieldKeepsItOpen)
{
    QTest::mouseClick(settings->keepaliveRow(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);
    // Collected before the answer, so the note is known to show from the start and not only after
    // a mistake.
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts.append(label->text());

    // An empty field is caught by the dialog, which stays open with an error at the field. That
    // differs from three spaces, which get past this check and end in the range message.
    answer(dialog, {QString()});

    EXPECT_TRUE(texts.contains(QStringLiteral("Enter 0\u2013600 seconds.")));
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(dialog->fieldWidgets()[0]->error(), QStringLiteral("Enter a value"));
    EXPECT_EQ(workspace->preferences().keepalive, 30);
}

TEST_F(SettingsFixture, CancellingTheSecondsDialogChangesNothing)
{
    QTest::mouseClick(settings->timeoutRow(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);
    // 99 lies within 3 to 180, so saving would have stored it. An unchanged value therefore comes
    // from cancelling and not from a refusal.
    dialog->fieldWidgets()[0]->input()->setText(QStringLiteral("99"));

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(workspace->preferences().timeout, 20);
    EXPECT_EQ(shownMessage(), QString());
}

TEST_F(SettingsFixture, ARefusedWriteShowsWhyAndKeepsTheStoredValue)
{
    preferences->refuseWrites(true);
    QTest::mouseClick(settings->keepaliveRow(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);

    // 45 is a valid entry, which leaves the store as the only thing that can refuse it.
    answer(dialog, {QStringLiteral("45")});

    EXPECT_TRUE(waitForMessage(QStringLiteral("Preferences failed to save")));
    // The value in memory must match what is stored, so a failed write may not leave 45 behind.
    // The message is waited for first because the failure may arrive later.
    EXPECT_EQ(workspace->preferences().keepalive, 30);
    EXPECT_TRUE(preferences->writes().isEmpty());
}

TEST_F(SettingsFixture, ShowsTheGroupsRowsAndValues)
{
    // The titles are compared as a whole list, so a row that is added, dropped or moved fails the
    // test. The lock row is checked separately below, as its title isn't among these.
    QStringList titles;
    for (const ui::SettingRow* row : settings->findChildren<ui::SettingRow*>())
        titles.append(row->title());
    QStringList values;
    for (const ui::Value* value : settings->findChildren<ui::Value*>())
        values.append(value->text());

    EXPECT_EQ(
        titles,
        (QStringList{QStringLiteral("Keepalive interval"), QStringLiteral("Connection timeout"),
                     QStringLiteral("Preferred key"), QStringLiteral("Key manager"),
                     QStringLiteral("Trusted hosts"), QStringLiteral("Diagnostics"),
                     QStringLiteral("Connection guide"), QStringLiteral("About Mirun"),
                     QStringLiteral("Privacy policy"), QStringLiteral("Terminal preferences")}));
    EXPECT_EQ(settings->keepaliveRow()->subtitle(),
              QStringLiteral("Use 0 to turn keepalives off."));
    // Exactly two values, keepalive before timeout. The seconds dialog test depends on this order
    // when it picks a value by index.
    EXPECT_EQ(values, (QStringList{QStringLiteral("30 s"), QStringLiteral("20 s")}));
    EXPECT_EQ(settings->lockSwitch()->title(), QStringLiteral("Windows Hello app lock"));
    EXPECT_EQ(settings->lockSwitch()->subtitle(),
              QStringLiteral("Lock Mirun when its window is hidden or minimized."));
    EXPECT_EQ(settings->preferredKey()->currentText(), QStringLiteral("None"));
}

// The title of a row and the title of the page it opens. They are separate because they can
// differ: "About Mirun" opens "About".
struct LinkCase {
    const char* name;
    QString row;
    QString pageTitle;
};

class SettingsLinks : public SettingsFixture, public ::testing::WithParamInterface<LinkCase> {};

// Goes there and back. The last check compares pointers, so the back button must return to the
// same settings page and not to a new one.
TEST_P(SettingsLinks, OpenTheirPages)
{
    ui::LinkRow* row = settings->link(GetParam().row);
    ASSERT_NE(row, nullptr);

    QTest::mouseClick(row, Qt::LeftButton);
    settle();

    ui::AppBarPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), GetParam().pageTitle);
    QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->currentPage(), settings);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsPage, SettingsLinks,
    ::testing::Values(
        LinkCase{"KeyManager", QStringLiteral("Key manager"), QStringLiteral("Key manager")},
        LinkCase{"TrustedHosts", QStringLiteral("Trusted hosts"), QStringLiteral("Trusted hosts")},
        LinkCase{"Diagnostics", QStringLiteral("Diagnostics"), QStringLiteral("Diagnostics")},
        LinkCase{"Guide", QStringLiteral("Connection guide"), QStringLiteral("Connection guide")},
        LinkCase{"About", QStringLiteral("About Mirun"), QStringLiteral("About")},
        LinkCase{"Privacy", QStringLiteral("Privacy policy"), QStringLiteral("Privacy policy")},
        LinkCase{"Terminal", QStringLiteral("Terminal preferences"),
                 QStringLiteral("Terminal preferences")}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits until the key has been added, so the returned info and its id can be used straight away.
KeyInfo addGeneratedKey(Workspace& workspace, const QString& name)
{
    return await(workspace.addKey(name, generatePrivateKeyText(name, std::nullopt), std::nullopt));
}

TEST_F(SettingsFixture, PreferredKeyChoiceIsStoredAndFallsBackToNoneWhenTheKeyGoes)
{
    const KeyInfo first = addGeneratedKey(*workspace, QStringLiteral("laptop"));
    const KeyInfo second = addGeneratedKey(*workspace, QStringLiteral("deploy"));
    settle();
    ui::DropDownBox* box = settings->preferredKey();
    // "None" plus the two keys, in the order they were added: index 1 is "laptop" and index 2 is
    // "deploy".
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("deploy"));

    // Setting the index from code doesn't emit activated, which Qt keeps for choices made by the
    // user. The test emits it to stand in for one.
    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(workspace->preferences().preferredKey, second.id);
    box->setCurrentIndex(0);
    emit box->activated(0);
    // "None" is stored as no value at all, not as an empty id.
    EXPECT_EQ(workspace->preferences().preferredKey, std::nullopt);
    // Chooses the key that is about to be removed. Removing one that isn't preferred wouldn't show
    // the fallback.
    box->setCurrentIndex(1);
    emit box->activated(1);
    settle();
    EXPECT_EQ(box->currentText(), QStringLiteral("laptop"));
    await(workspace->removeKey(first));
    settle();

    // The workspace has to drop the preference along with the key, or it would keep the id of a
    // key that is gone. Two items are left: "None" and "deploy".
    EXPECT_EQ(workspace->preferences().preferredKey, std::nullopt);
    EXPECT_EQ(box->currentText(), QStringLiteral("None"));
    EXPECT_EQ(box->count(), 2);
}

TEST_F(SettingsFixture, PreferredKeyDropDownStaysWithinAThirdOfTheWindowAndCutsLongNames)
{
    const QString longName =
        QStringLiteral("production-bastion-key-for-the-night-shift-with-a-long-name");
    const KeyInfo key = addGeneratedKey(*workspace, longName);
    // Set through the workspace and not the box, so the page has to pick up the change by itself.
    workspace->preferences().preferredKey = key.id;
    await(workspace->persist());
    settle();

    for (const QSize size : {QSize(1100, 760), QSize(420, 760)}) {
        window->resize(size);
        settle();
        // About a third of the window, with a pixel for rounding: at most 375 at width 1100 and
        // 143 at width 420.
        EXPECT_LE(settings->preferredKey()->width(), int(size.width() * 0.34) + 1) << size.width();
        // The box still holds the full name. Any shortening belongs to the painting and must not
        // change the item.
        EXPECT_EQ(settings->preferredKey()->currentText(), longName);
        // Grabbing the box makes it paint itself, so the drawing code runs with the long name at
        // both widths.
        const QPixmap shot = settings->preferredKey()->grab();
        EXPECT_FALSE(shot.isNull());
    }
}

TEST_F(SettingsFixture, TheLockSubtitleWrapsInANarrowWindowRatherThanBeingCut)
{
    ui::SwitchRow* row = settings->lockSwitch();
    window->resize(1100, 760);
    settle();
    // The height with the subtitle on one line, used as the measure for the narrow window.
    const int wideHeight = row->height();

    window->resize(300, 760);
    settle();

    // Too narrow for the subtitle on one line: the row grows to hold every line of it.
    EXPECT_EQ(wideHeight, row->sizeHint().height());
    EXPECT_GT(row->height(), wideHeight);
    EXPECT_GE(row->height(), row->heightForWidth(row->width()));
    // Asked while the row is still narrow, so the answer has to come from the width passed in and
    // not from the present size.
    EXPECT_EQ(row->heightForWidth(1000), wideHeight);
}

// One click on the lock switch: the state before, what the verification offers and answers, and
// the state, reason and message expected after it.
struct LockCase {
    const char* name;
    bool startOn;
    // An empty list means that the user has no way to verify set up.
    QList<VerificationMethod> methods;
    FakeUserVerification::Answer answer;
    bool endsOn;
    std::optional<QString> reason; // the reason asked with, none when not asked
    QString message;
};

class LockSwitch : public SettingsFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockSwitch, ChangesOnlyAfterVerification)
{
    const LockCase& example = GetParam();
    // Turns the lock on directly in the workspace, without asking for verification, so the reasons
    // checked later come from the click alone.
    if (example.startOn)
        await(workspace->setLock(true));
    settle();
    // The fake is set up after the page has settled and before the click, which is when its
    // answers are needed.
    verification->setMethods(example.methods);
    verification->answerWith(example.answer);
    ASSERT_EQ(settings->lockSwitch()->isChecked(), example.startOn);

    QTest::mouseClick(settings->lockSwitch(), Qt::LeftButton);
    // Right after the click the switch must still show the old state, since it may only move once
    // the user is verified.
    EXPECT_EQ(settings->lockSwitch()->isChecked(), example.startOn);
    if (!example.message.isEmpty()) {
        EXPECT_TRUE(waitForMessage(example.message));
    }
    // Waits only when a change is expected. Otherwise there is nothing to wait for, and the
    // settle() below gives a wrong change time to show.
    if (example.endsOn != example.startOn) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return settings->lockSwitch()->isChecked() == example.endsOn; }));
    }
    settle();

    EXPECT_EQ(workspace->lockEnabled(), example.endsOn);
    EXPECT_EQ(settings->lockSwitch()->isChecked(), example.endsOn);
    // The whole list is compared, so a case with a reason must have asked once and a case without
    // one must leave the list empty.
    EXPECT_EQ(verification->reasons(),
              example.reason ? QStringList{*example.reason} : QStringList());
    // Success shows no message, and neither does a refusal by the user.
    if (example.message.isEmpty()) {
        EXPECT_EQ(shownMessage(), QString());
    }
}

using Answer = FakeUserVerification::Answer;
const QList<VerificationMethod> enrolled{VerificationMethod::password};

// Turning the lock off needs verification just as turning it on does, so a refusal keeps either
// state. In "NothingEnrolled" the fake would answer verified, yet the lock stays off and no reason
// is recorded: the page has to look at the methods before it asks. "VerificationUnavailable" has a
// method but still can't verify, and gets a different message.
INSTANTIATE_TEST_SUITE_P(SettingsPage, LockSwitch,
                         ::testing::Values(LockCase{"TurnedOnWhenVerified",
                                                    false,
                                                    enrolled,
                                                    Answer::verified,
                                                    true,
                                                    SettingsPage::enableLockReason,
                                                    {}},
                                           LockCase{"TurnedOffWhenVerified",
                                                    true,
                                                    enrolled,
                                                    Answer::verified,
                                                    false,
                                                    SettingsPage::disableLockReason,
                                                    {}},
                                           LockCase{"StaysOffWhenRefused",
                                                    false,
                                                    enrolled,
                                                    Answer::refused,
                                                    false,
                                                    SettingsPage::enableLockReason,
                                                    {}},
                                           LockCase{"StaysOnWhenRefused",
                                                    true,
                                                    enrolled,
                                                    Answer::refused,
                                                    true,
                                                    SettingsPage::disableLockReason,
                                                    {}},
                                           LockCase{"NothingEnrolled",
                                                    false,
                                                    {},
                                                    Answer::verified,
                                                    false,
                                                    std::nullopt,
                                                    SettingsPage::lockSetUpFirst},
                                           LockCase{"VerificationUnavailable", false, enrolled,
                                                    Answer::unavailable, false, std::nullopt,
                                                    SettingsPage::lockUnavailable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFixture, LockSwitchFailingVerifyShowsUnavailable)
{
    // Holds the answer back so that the request stays open while the switch is clicked again.
    verification->hold(true);
    QTest::mouseClick(settings->lockSwitch(), Qt::LeftButton);
    // The request may start a little after the click, and it has to be open before the second
    // click means anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return verification->waiting() == 1; }));
    // A second flip while the first is asked does not ask again.
    QTest::mouseClick(settings->lockSwitch(), Qt::LeftButton);
    settle();
    EXPECT_EQ(verification->waiting(), 1);

    // Answers the one open request. The lock must end up off and the message must appear, as when
    // the answer comes at once.
    verification->release(Answer::unavailable);

    EXPECT_TRUE(waitForMessage(SettingsPage::lockUnavailable));
    EXPECT_FALSE(workspace->lockEnabled());
    EXPECT_FALSE(settings->lockSwitch()->isChecked());
}

} // namespace
