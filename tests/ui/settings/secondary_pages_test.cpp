/*
 * Checks the pages reached from the settings page by clicking through them, and checks the pure
 * functions behind them with plain tables of cases. The widget tests follow one path:
 * SecondaryPages opens a page from its settings link, the test clicks or types, settle() lets the
 * page catch up, and the result is read from both the page and the shared Workspace. Where the
 * outcome may arrive later, as with a stored write or a message, the test polls instead of reading
 * once. The fake store and fake URL opener are switched to refuse or fail before the click that
 * should meet the failure.
 */
#include "core/storage/diagnostic.h"
#include "platform/linked_libraries.h"
#include "support/qt_printers.h"
#include "ui/common/license_registry.h"
#include "ui/host_form/switch_row.h"
#include "ui/settings/about_mirun.h"
#include "ui/settings/brand_panel.h"
#include "ui/settings/bundled_licenses.h"
#include "ui/settings/diagnostics_page.h"
#include "ui/settings/key_row_settings.h"
#include "ui/settings/privacy_policy.h"
#include "ui/settings/settings_fixture.h"
#include "ui/settings/settings_rows.h"
#include "ui/settings/terminal_preferences.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>

using namespace mirun;
using namespace mirun::testing;
using mirun::ui::KeyRowSettings;

namespace {

// The order in which the page lays out its chips. Tests compare the chips with this list and the
// user's chosen order with preferences().keys, since the two may differ.
const QStringList canonical = Preferences::extraKeyNames();

// One call of KeyRowSettings::toggled: the list before, the key, whether it is being selected, and
// the list expected back. The name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores.
struct ToggleCase {
    const char* name;
    QStringList before;
    QString key;
    bool selected;
    QStringList after;
};

class KeyRowToggle : public ::testing::TestWithParam<ToggleCase> {};

// Calls the function without a page or window, so a failure here points at the list logic and not
// at the widgets.
TEST_P(KeyRowToggle, SelectingAppendsAndDeselectingRemoves)
{
    EXPECT_EQ(KeyRowSettings::toggled(GetParam().before, GetParam().key, GetParam().selected),
              GetParam().after);
}

// Selecting puts the key at the end whatever its canonical place: {"Ctrl", "|"} plus "Esc" gives
// {"Ctrl", "|", "Esc"}. Selecting a key that is already there must not duplicate it: {"Esc",
// "Tab"} plus "Esc" gives {"Tab", "Esc"}, so the old entry goes and the key is added last.
INSTANTIATE_TEST_SUITE_P(
    KeyRowSettings, KeyRowToggle,
    ::testing::Values(
        ToggleCase{"DeselectMiddle", {"Esc", "Tab", "Ctrl"}, "Tab", false, {"Esc", "Ctrl"}},
        ToggleCase{"SelectAppendsNotCanonical", {"Ctrl", "|"}, "Esc", true, {"Ctrl", "|", "Esc"}},
        ToggleCase{"SelectIntoEmpty", {}, "/", true, {"/"}},
        ToggleCase{"DeselectLast", {"\u2190"}, "\u2190", false, {}},
        ToggleCase{"SelectPresentMovesNothingTwice", {"Esc", "Tab"}, "Esc", true, {"Tab", "Esc"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    QStringList before;
    int index;
    // -1 moves the key towards the start, 1 towards the end.
    int direction;
    QStringList after;
};

class KeyRowMove : public ::testing::TestWithParam<MoveCase> {};

// A move that can't be made returns the list as it was, so callers need no range check of their
// own.
TEST_P(KeyRowMove, SwapsWithTheNeighbour)
{
    EXPECT_EQ(KeyRowSettings::moved(GetParam().before, GetParam().index, GetParam().direction),
              GetParam().after);
}

// "Earlier" swaps index 1 with index 0. The ends stay put because the neighbour would be at -1 or
// past the last index. "Missing" needs a check on the index itself: -1 plus 1 is 0, a valid
// neighbour for a key that isn't there.
INSTANTIATE_TEST_SUITE_P(
    KeyRowSettings, KeyRowMove,
    ::testing::Values(MoveCase{"Earlier", {"Esc", "Tab", "Ctrl"}, 1, -1, {"Tab", "Esc", "Ctrl"}},
                      MoveCase{"Later", {"Esc", "Tab", "Ctrl"}, 1, 1, {"Esc", "Ctrl", "Tab"}},
                      MoveCase{"FirstEarlierStays", {"Esc", "Tab"}, 0, -1, {"Esc", "Tab"}},
                      MoveCase{"LastLaterStays", {"Esc", "Tab"}, 1, 1, {"Esc", "Tab"}},
                      MoveCase{"Missing", {"Esc"}, -1, 1, {"Esc"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds the navigation that the page tests share. Its helpers return null when the expected page
// did not open, so tests assert on the pointer before using it.
class SecondaryPages : public SettingsFixture {
protected:
    // Clicks the settings link titled row and returns the Body on the page that is then current.
    // The settle() in between matters because shownBody looks at the navigator only once and
    // doesn't wait.
    template <typename Body> Body* open(const QString& row)
    {
        QTest::mouseClick(settings->link(row), Qt::LeftButton);
        settle();
        return shownBody<Body>();
    }

    // The key row page is two levels deep: the settings page leads to the terminal preferences,
    // whose own link leads here. If the first step fails, the second is skipped.
    KeyRowSettings* openKeyRow()
    {
        auto* terminal = open<ui::TerminalPreferences>(QStringLiteral("Terminal preferences"));
        if (!terminal)
            return nullptr;
        QTest::mouseClick(terminal->keyRowLink(), Qt::LeftButton);
        settle();
        return shownBody<KeyRowSettings>();
    }

    // Texts come back in chip order, not in the order the user selected them. With checkedOnly the
    // unchecked chips are left out.
    QStringList chipTexts(KeyRowSettings* page, bool checkedOnly) const
    {
        QStringList texts;
        for (QPushButton* chip : page->chips())
            if (!checkedOnly || chip->isChecked())
                texts.append(chip->text());
        return texts;
    }
};

TEST_F(SecondaryPages, KeyRowChipsStayCanonicalAndSelectingAppends)
{
    KeyRowSettings* page = openKeyRow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(currentPage()->appBar()->title(), QStringLiteral("Keyboard row"));
    // A fresh workspace has all the extra keys selected, so the chips, the checked chips and the
    // order list agree at first.
    EXPECT_EQ(chipTexts(page, false), canonical);
    EXPECT_EQ(chipTexts(page, true), canonical);
    EXPECT_EQ(page->orderKeys(), canonical);

    // Deselects the keys one by one. The list of chips is fetched once, before the first click, so
    // the page must keep the same chip widgets while its order list changes.
    for (QPushButton* chip : page->chips()) {
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
    }
    EXPECT_TRUE(workspace->preferences().keys.isEmpty());
    EXPECT_TRUE(page->orderKeys().isEmpty());
    // With no keys selected there is no entry at index 0, and asking for its button gives null
    // instead of a stale widget.
    EXPECT_EQ(page->moveEarlierButton(0), nullptr);

    // Selects a later chip before an earlier one, so that selection order and canonical order
    // differ. The indexes 9 and 0 rely on the canonical order, and a change there moves them.
    QTest::mouseClick(page->chips()[9], Qt::LeftButton); // "|"
    settle();
    QTest::mouseClick(page->chips()[0], Qt::LeftButton); // "Esc"
    settle();

    EXPECT_EQ(workspace->preferences().keys,
              (QStringList{QStringLiteral("|"), QStringLiteral("Esc")}));
    EXPECT_EQ(page->orderKeys(), workspace->preferences().keys);
    EXPECT_EQ(chipTexts(page, false), canonical);
    // The same two keys as in the stored order, but reversed: the chips read "Esc", "|" while the
    // preference holds "|", "Esc".
    EXPECT_EQ(chipTexts(page, true), (QStringList{QStringLiteral("Esc"), QStringLiteral("|")}));
}

TEST_F(SecondaryPages, KeyRowMoveButtonsSwapNeighboursAndDisableAtTheEnds)
{
    // Three keys are the fewest that give a first, a middle and a last entry. They are set and
    // stored before the page opens, so the page starts out with them.
    workspace->preferences().keys = {QStringLiteral("Esc"), QStringLiteral("Tab"),
                                     QStringLiteral("Ctrl")};
    await(workspace->persist());
    KeyRowSettings* page = openKeyRow();
    ASSERT_NE(page, nullptr);
    // The first entry can't go earlier and the last can't go later. Their buttons exist but are
    // disabled, unlike the null returned when there is no entry.
    EXPECT_FALSE(page->moveEarlierButton(0)->isEnabled());
    EXPECT_TRUE(page->moveLaterButton(0)->isEnabled());
    EXPECT_TRUE(page->moveEarlierButton(2)->isEnabled());
    EXPECT_FALSE(page->moveLaterButton(2)->isEnabled());
    EXPECT_EQ(page->moveEarlierButton(1)->toolTip(), QStringLiteral("Move earlier"));
    EXPECT_EQ(page->moveLaterButton(1)->toolTip(), QStringLiteral("Move later"));

    // Esc, Tab, Ctrl becomes Tab, Esc, Ctrl.
    QTest::mouseClick(page->moveLaterButton(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->orderKeys(),
              (QStringList{QStringLiteral("Tab"), QStringLiteral("Esc"), QStringLiteral("Ctrl")}));
    // The button is looked up again by position after the first move. Index 2 is still Ctrl, so
    // the result is Tab, Ctrl, Esc.
    QTest::mouseClick(page->moveEarlierButton(2), Qt::LeftButton);
    settle();

    EXPECT_EQ(workspace->preferences().keys,
              (QStringList{QStringLiteral("Tab"), QStringLiteral("Ctrl"), QStringLiteral("Esc")}));
    EXPECT_EQ(page->orderKeys(), workspace->preferences().keys);
    // The store may receive the write after the preference in memory has changed, so this polls.
    // The match is on the raw stored text, which therefore has to be compact JSON with the keys in
    // the user's order. A missing value counts as empty text and the wait goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return preferences->value(QStringLiteral("workspace.v1"))
            .value_or(QString())
            .contains(QStringLiteral("\"keys\":[\"Tab\",\"Ctrl\",\"Esc\"]"));
    }));
}

TEST_F(SecondaryPages, TerminalFontSliderAndHighlightingAreStoredAtOnce)
{
    auto* page = open<ui::TerminalPreferences>(QStringLiteral("Terminal preferences"));
    ASSERT_NE(page, nullptr);
    QSlider* slider = page->fontSlider();
    EXPECT_EQ(slider->minimum(), 10);
    EXPECT_EQ(slider->maximum(), 28);
    // The range is 18 points wide, so 18 steps means a single step of one point.
    EXPECT_EQ((slider->maximum() - slider->minimum()) / slider->singleStep(), 18);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(page->fontValue()->text(), QStringLiteral("20 pt"));
    EXPECT_TRUE(page->highlightingSwitch()->isChecked());
    EXPECT_EQ(page->highlightingSwitch()->subtitle(),
              QStringLiteral("Color commands and arguments as you type."));

    slider->setFocus();
    // Right moves one step, from 20 to 21, and End jumps to the maximum. There is no settle()
    // before the checks, so the slider has to update the preference and the label while it handles
    // the key.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(workspace->preferences().fontSize, 28.0);
    EXPECT_EQ(page->fontValue()->text(), QStringLiteral("28 pt"));
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(workspace->preferences().fontSize, 10.0);
    QTest::mouseClick(page->highlightingSwitch(), Qt::LeftButton);
    settle();

    EXPECT_FALSE(workspace->preferences().commandColors);
    EXPECT_FALSE(page->highlightingSwitch()->isChecked());
    EXPECT_EQ(page->fontValue()->text(), QStringLiteral("10 pt"));
}

TEST_F(SecondaryPages, ARefusedWriteTurnsTheSwitchBackAndSaysWhy)
{
    auto* page = open<ui::TerminalPreferences>(QStringLiteral("Terminal preferences"));
    ASSERT_NE(page, nullptr);
    // Refuses writes only once the page is open, so that the click below is the first change to
    // meet the refusal.
    preferences->refuseWrites(true);

    QTest::mouseClick(page->highlightingSwitch(), Qt::LeftButton);

    EXPECT_TRUE(waitForMessage(QStringLiteral("Preferences failed to save")));
    // The switch may show the new state until the write fails, so its return to on is waited for.
    // The preference must end up on as well, or the page and the workspace would disagree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->highlightingSwitch()->isChecked(); }));
    EXPECT_TRUE(workspace->preferences().commandColors);
}

TEST_F(SecondaryPages, DiagnosticsShowTheEventsOrSayThereAreNone)
{
    auto* page = open<ui::DiagnosticsPage>(QStringLiteral("Diagnostics"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->log()->text(), QStringLiteral("No connection events this launch."));

    // Logged while the page is open: the page has to follow the workspace without being reopened.
    workspace->log(Diagnostic::connectionStarted);
    workspace->log(Diagnostic::connected);
    settle();

    const QStringList events = workspace->diagnostics();
    // Compared with the workspace's own list, so the test doesn't depend on how an event line
    // starts.
    EXPECT_EQ(page->log()->text(), events.join(QStringLiteral("\n\n")));
    // Text follows "connected" although that event was logged last, so joining one-line events
    // oldest first would fail here.
    EXPECT_TRUE(page->log()->text().contains(QStringLiteral("  connected\n\n")));
    EXPECT_TRUE(page->log()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

TEST_F(SecondaryPages, AboutShowsVersionMakerAndEveryLicense)
{
    // The registry is reached through static functions and is shared by the tests in this process.
    // Starting from a reset one means its entries come from the two calls below.
    ui::LicenseRegistry::reset();
    ui::registerFontLicenses();
    ui::registerLibraryLicenses();
    auto* about = open<ui::AboutMirun>(QStringLiteral("About Mirun"));
    ASSERT_NE(about, nullptr);
    QStringList rows;
    // Writes each row as "title=value". A row whose trailing widget is missing or isn't a Value
    // gets nothing after the sign, as in "Open-source licenses=".
    for (const ui::SettingRow* row : about->findChildren<ui::SettingRow*>())
        rows.append(row->title() + QStringLiteral("=") +
                    (row->trailing() && qobject_cast<ui::Value*>(row->trailing())
                         ? qobject_cast<ui::Value*>(row->trailing())->text()
                         : QString()));
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("Version=1.0.7"), QStringLiteral("Developed by=Perenna"),
                           QStringLiteral("Open-source licenses=")}));
    EXPECT_EQ(about->brandPanel()->accessibleName(),
              QStringLiteral("Mirun \u2013 SSH Terminal & SFTP"));

    QTest::mouseClick(about->licensesRow(), Qt::LeftButton);
    settle();
    EXPECT_EQ(currentPage()->appBar()->title(), QStringLiteral("Open-source licenses"));
    QStringList packages;
    for (const ui::LinkRow* row : currentPage()->findChildren<ui::LinkRow*>())
        packages.append(row->title());
    QStringList expected{QStringLiteral("Qt"),
                         QStringLiteral("libssh"),
                         QStringLiteral("Botan"),
                         QStringLiteral("QCoro"),
                         QStringLiteral("utf8proc"),
                         QStringLiteral("nlohmann-json"),
                         QStringLiteral("IBM Plex Mono"),
                         QStringLiteral("Roboto"),
                         QStringLiteral("Material Icons")};
    // These names depend on the platform the tests run on, so they are added from the same list
    // the program uses.
    for (const LinkedLibrary& library : platformLibraries())
        expected.append(library.name);
    // Checks only that the expected packages are present. Others may be listed too, and the order
    // is free.
    for (const QString& name : expected)
        EXPECT_TRUE(packages.contains(name)) << name.toStdString();
    // A minimum length catches an entry whose text is empty or just a title.
    for (const ui::LicenseEntry& entry : ui::LicenseRegistry::entries())
        EXPECT_GT(entry.text().size(), 400) << entry.package.toStdString();

    // Opens the entry titled exactly "Qt". Should no row match, the page stays where it is and the
    // check for the text widget below fails.
    for (ui::LinkRow* row : currentPage()->findChildren<ui::LinkRow*>())
        if (row->title() == QStringLiteral("Qt"))
            row->click();
    settle();
    auto* text = currentPage()->findChild<QPlainTextEdit*>(QStringLiteral("licenseText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(currentPage()->appBar()->title(), QStringLiteral("Qt"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
    // Leaves no entries behind for tests that run later in the same process.
    ui::LicenseRegistry::reset();
}

// A panel width and the scale expected for it.
struct PanelCase {
    qreal width;
    qreal scale;
};

// The scale is the width divided by 360, held between 0.75 and 1.3. Width 432 gives 1.2. Width 200
// would give about 0.56 and is raised to 0.75, and 600 would give about 1.67 and is lowered to
// 1.3.
TEST(BrandPanel, SizesScaleWithTheWidthWithinLimits)
{
    for (const PanelCase example :
         {PanelCase{200, 0.75}, PanelCase{360, 1.0}, PanelCase{432, 1.2}, PanelCase{600, 1.3}}) {
        const ui::BrandPanel::Layout layout = ui::BrandPanel::layoutFor(example.width);
        const qreal s = example.scale;
        EXPECT_DOUBLE_EQ(layout.scale, s) << example.width;
        // Sizes and gaps are the values at scale 1 times the scale. At 1.2 the symbol starts at
        // 28.8 and is 103.2 wide.
        EXPECT_DOUBLE_EQ(layout.symbol.left(), 24 * s);
        EXPECT_DOUBLE_EQ(layout.symbol.top(), 32 * s);
        EXPECT_DOUBLE_EQ(layout.symbol.width(), 86 * s);
        // Gaps are differences of computed edges and pick up rounding errors, so they get a small
        // tolerance.
        EXPECT_NEAR(layout.wordmark.top() - layout.symbol.bottom(), 17 * s, 1e-9);
        EXPECT_DOUBLE_EQ(layout.wordmark.width(), 158 * s);
        EXPECT_NEAR(layout.tagline.top() - layout.wordmark.bottom(), 5 * s, 1e-9);
        EXPECT_DOUBLE_EQ(layout.taglineFontSize, 20 * s);
        EXPECT_NEAR(layout.height - layout.tagline.bottom(), 26 * s, 1e-9);
    }
}

// How the fake browser opener answers, and whether the user must then be told the address.
struct PrivacyCase {
    const char* name;
    FakeUrlOpener::Answer answer;
    bool failureShown;
};

// Takes the parameter through WithParamInterface because SecondaryPages already derives from
// testing::Test. TestWithParam would bring in that base a second time.
class PrivacyButton : public SecondaryPages, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(PrivacyButton, OpensThePolicyOrSaysWhereItIs)
{
    opener->answerWith(GetParam().answer);
    auto* page = open<ui::PrivacyPolicy>(QStringLiteral("Privacy policy"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->openButton()->text(), QStringLiteral("Open online privacy policy"));

    QTest::mouseClick(page->openButton(), Qt::LeftButton);
    // Asserted, not just expected, because front() below needs an entry. It also shows that one
    // click opens the address once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener->opened().size() == 1; }));
    settle();

    EXPECT_EQ(opener->opened().front(), ui::PrivacyPolicy::policyUrl());
    EXPECT_EQ(opener->opened().front().scheme(), QStringLiteral("https"));
    if (GetParam().failureShown) {
        EXPECT_TRUE(waitForMessage(QStringLiteral("Could not open your browser. Visit ") +
                                   ui::PrivacyPolicy::policyUrl().toString() +
                                   QStringLiteral(".")));
    } else {
        // Relies on the settle() above: a message raised by the answer has had its chance to
        // appear by now.
        EXPECT_EQ(shownMessage(), QString());
    }
}

// "Refused" and "Fails" are two ways for the opener to go wrong, and both must end in the same
// message with the address in it.
INSTANTIATE_TEST_SUITE_P(
    SettingsPage, PrivacyButton,
    ::testing::Values(PrivacyCase{"Opened", FakeUrlOpener::Answer::opened, false},
                      PrivacyCase{"Refused", FakeUrlOpener::Answer::refused, true},
                      PrivacyCase{"Fails", FakeUrlOpener::Answer::fails, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivacyPolicy, StatementCoversEveryPoint)
{
    const QString& text = ui::PrivacyPolicy::statement();
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));

    // Blank lines separate the paragraphs. The count is asserted before the first one is read by
    // index.
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_EQ(paragraphs[0], QStringLiteral("Mirun by Perenna"));
    // Phrases the statement has to contain, matched with case and in any order. Rewording the
    // policy means updating them here. Two contain an arrow, which is why the text is decoded as
    // UTF-8.
    for (const char* point :
         {"connects directly to the servers you choose", "IP address", "SSH user name",
          "authentication", "commands and files", "private SSH keys stay on this device",
          "administrator controls",
          "profiles, preferences, snippets and trusted server fingerprints are stored locally",
          "secure storage", "biometrics", "receives only", "no account",
          "no advertising and no analytics", "Files you download stay where",
          "Forget saved password", "Settings \u2192 Key manager", "Settings \u2192 Trusted hosts",
          "before uninstalling", "privacy@"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(point))) << point;
}

} // namespace
