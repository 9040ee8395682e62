/*
 * Opens the trusted hosts page from the settings screen and checks both what it shows and what it
 * leaves in the secure store. The store holds one JSON object under "trusted-hosts.v1", whose keys
 * are themselves JSON arrays of host and port and whose values are fingerprint texts. A test sets
 * up that document or a store failure before open(), because the page reads in the background once
 * it is opened, and then waits for the page state before looking at rows. The forget tests go on
 * through the confirm dialog and compare the rows, and mostly the stored text, afterwards.
 */
#include "support/qt_printers.h"
#include "ui/settings/settings_fixture.h"
#include "ui/settings/spinner.h"
#include "ui/settings/trusted_hosts_page.h"

#include <QLabel>

using namespace mirun;
using namespace mirun::testing;
using mirun::ui::TrustedHostsPage;

namespace {

// An unpadded base64 SHA-256 digest is 43 characters long, and the texts here keep that length (42
// + 1 for the second). They differ from each other, so a fingerprint shown on the wrong row makes
// a comparison fail.
const QString fingerprintA = QStringLiteral("SHA256:") + QString(43, QLatin1Char('A'));
const QString fingerprintB =
    QStringLiteral("SHA256:") + QString(42, QLatin1Char('b')) + QStringLiteral("0");
const QString fingerprintC = QStringLiteral("SHA256:") + QString(43, QLatin1Char('+'));

class TrustedHostsTest : public SettingsFixture {
protected:
    // Replaces the whole document with raw text and parses nothing, so broken JSON can be stored
    // too. It can also be called while a page is open, to change the store behind its back.
    void storeEntries(const QString& document)
    {
        secure->set(QStringLiteral("trusted-hosts.v1"), document);
    }

    // Returns without waiting for the read to finish, so callers must use waitForState() before
    // they rely on rows or the notice.
    TrustedHostsPage* open()
    {
        QTest::mouseClick(settings->link(QStringLiteral("Trusted hosts")), Qt::LeftButton);
        settle();
        return shownBody<TrustedHostsPage>();
    }

    // Runs the event loop while it polls, which lets the pending read complete; false means the
    // state was not reached in time.
    static bool waitForState(TrustedHostsPage* page, TrustedHostsPage::State state)
    {
        return QTest::qWaitFor([&] { return page->state() == state; });
    }

    // Reads the labels as displayed, in row order, rather than any data the page keeps.
    static QStringList fingerprints(TrustedHostsPage* page)
    {
        QStringList shown;
        for (QWidget* row : page->rows())
            shown.append(row->findChild<QLabel*>(QStringLiteral("trustFingerprint"))->text());
        return shown;
    }
};

TEST(TrustedHostsPageTitle, JoinsTheTrustIdElements)
{
    EXPECT_EQ(TrustedHostsPage::titleFor(QStringLiteral("[\"web.example\",22]")),
              QStringLiteral("web.example \u00b7 22"));
    // The colons of an IPv6 address stay as they are, and no brackets are put around it.
    EXPECT_EQ(TrustedHostsPage::titleFor(QStringLiteral("[\"::1\",2222]")),
              QStringLiteral("::1 \u00b7 2222"));
    // An id that cannot be parsed is shown unchanged, so its row still has a title.
    EXPECT_EQ(TrustedHostsPage::titleFor(QStringLiteral("not json")), QStringLiteral("not json"));
}

TEST_F(TrustedHostsTest, ShowsASpinnerWhileReadingThenTheEntriesInStoredOrder)
{
    storeEntries(
        QStringLiteral("{\"[\\\"web.example\\\",22]\":\"%1\",\"[\\\"10.0.0.5\\\",2222]\":\"%2\"}")
            .arg(fingerprintA, fingerprintB));
    // The hold must be in place before the page opens; otherwise the read could finish before the
    // spinner is checked.
    secure->hooks().hold(StoreOperation::read);

    TrustedHostsPage* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->state(), TrustedHostsPage::State::reading);
    EXPECT_TRUE(page->spinner()->isVisible());
    secure->hooks().release(StoreOperation::read);
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::shown));

    EXPECT_FALSE(page->spinner()->isVisible());
    EXPECT_FALSE(page->notice()->isVisible());
    EXPECT_EQ(page->titles(), (QStringList{QStringLiteral("web.example \u00b7 22"),
                                           QStringLiteral("10.0.0.5 \u00b7 2222")}));
    EXPECT_EQ(fingerprints(page), (QStringList{fingerprintA, fingerprintB}));
    const QLabel* fingerprint =
        page->rows().front()->findChild<QLabel*>(QStringLiteral("trustFingerprint"));
    EXPECT_TRUE(fingerprint->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(fingerprint->font().family(), QStringLiteral("IBM Plex Mono"));
    auto* forget =
        page->rows().front()->findChild<QToolButton*>(QStringLiteral("forgetFingerprint"));
    ASSERT_NE(forget, nullptr);
    EXPECT_EQ(forget->toolTip(), QStringLiteral("Forget fingerprint"));
}

TEST_F(TrustedHostsTest, SaysWhenThereAreNoEntries)
{
    TrustedHostsPage* page = open();
    ASSERT_NE(page, nullptr);
    // Having nothing to list ends in the shown state with a notice, not in the failed state.
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::shown));

    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_TRUE(page->notice()->isVisible());
    EXPECT_EQ(page->notice()->text(),
              QStringLiteral("Accepted server fingerprints will appear here."));
}

// One way for reading to fail: with a document the store answers but its content is unusable,
// without one the read itself fails. The name becomes part of the test name, so it may hold only
// letters, digits and underscores.
struct ReadFailureCase {
    const char* name;
    std::optional<QString> document; // none: the store itself fails
};

class TrustedHostsReadFailure : public TrustedHostsTest,
                                public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(TrustedHostsReadFailure, ShowsTheReadFailureInsteadOfTheList)
{
    if (GetParam().document)
        storeEntries(*GetParam().document);
    else
        secure->hooks().failNext(StoreOperation::read, QStringLiteral("keyring locked"), 100);

    TrustedHostsPage* page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::failed));

    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_FALSE(page->spinner()->isVisible());
    EXPECT_TRUE(page->notice()->isVisible());
    // The same text is expected for a failing store and for bad content; the store's own "keyring
    // locked" is not what the notice shows.
    EXPECT_EQ(page->notice()->text(), QStringLiteral("Could not read device trust storage."));
}

// The documents fail at different depths: text that does not parse, valid JSON that is an array,
// and an object whose value is a number. In the last case a single bad value fails the whole read.
INSTANTIATE_TEST_SUITE_P(TrustedHostsPage, TrustedHostsReadFailure,
                         ::testing::Values(ReadFailureCase{"StoreFails", std::nullopt},
                                           ReadFailureCase{"NotJson", QStringLiteral("{broken")},
                                           ReadFailureCase{"NotAnObject", QStringLiteral("[1,2]")},
                                           ReadFailureCase{"NonTextValue",
                                                           QStringLiteral("{\"a\":1}")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrustedHostsTest, ForgettingAsksThenRemovesTheEntry)
{
    storeEntries(
        QStringLiteral("{\"[\\\"web.example\\\",22]\":\"%1\",\"[\\\"db.example\\\",22]\":\"%2\"}")
            .arg(fingerprintA, fingerprintB));
    TrustedHostsPage* page = open();
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::shown));
    auto* forget =
        page->rows().front()->findChild<QToolButton*>(QStringLiteral("forgetFingerprint"));

    QTest::mouseClick(forget, Qt::LeftButton);
    ui::ConfirmDialog* question = waitForDialog<ui::ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Forget server fingerprint?"));
    EXPECT_EQ(question->actionButton()->text(), QStringLiteral("Forget"));
    QStringList texts;
    for (const QLabel* label : question->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Verify the new fingerprint with the server administrator before connecting again.")));
    // Cancelling must leave both rows, and the same button is clicked again below, so its row has
    // to survive the cancelled question.
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->titles().size(), 2);

    QTest::mouseClick(forget, Qt::LeftButton);
    question = waitForDialog<ui::ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->titles().size() == 1; }));

    EXPECT_EQ(page->titles(), QStringList{QStringLiteral("db.example \u00b7 22")});
    // Compared as exact text: the remaining entry keeps its fingerprint and the compact JSON form.
    EXPECT_EQ(secure->value(QStringLiteral("trusted-hosts.v1")),
              QStringLiteral("{\"[\\\"db.example\\\",22]\":\"%1\"}").arg(fingerprintB));
}

TEST_F(TrustedHostsTest, AForgetTheStoreRefusesSaysSoAndKeepsTheRow)
{
    storeEntries(QStringLiteral("{\"[\\\"web.example\\\",22]\":\"%1\"}").arg(fingerprintA));
    TrustedHostsPage* page = open();
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::shown));
    QTest::mouseClick(
        page->rows().front()->findChild<QToolButton*>(QStringLiteral("forgetFingerprint")),
        Qt::LeftButton);
    ui::ConfirmDialog* question = waitForDialog<ui::ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    // Armed only now, after the page has read its entries. Forgetting the sole entry could be
    // stored as an empty object or by removing the key, so both operations fail and the test does
    // not depend on which is used.
    secure->hooks().failNext(StoreOperation::write, QStringLiteral("keyring locked"));
    secure->hooks().failNext(StoreOperation::remove, QStringLiteral("keyring locked"));

    QTest::mouseClick(question->actionButton(), Qt::LeftButton);

    EXPECT_TRUE(waitForMessage(QStringLiteral("Could not forget the fingerprint.")));
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::shown));
    EXPECT_EQ(fingerprints(page), QStringList{fingerprintA});
}

TEST_F(TrustedHostsTest, ForgettingKeepsAnEntryWhoseFingerprintChangedMeanwhile)
{
    storeEntries(QStringLiteral("{\"[\\\"web.example\\\",22]\":\"%1\"}").arg(fingerprintA));
    TrustedHostsPage* page = open();
    ASSERT_TRUE(waitForState(page, TrustedHostsPage::State::shown));
    QTest::mouseClick(
        page->rows().front()->findChild<QToolButton*>(QStringLiteral("forgetFingerprint")),
        Qt::LeftButton);
    ui::ConfirmDialog* question = waitForDialog<ui::ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    // The server was trusted again with another key while the question was open.
    storeEntries(QStringLiteral("{\"[\\\"web.example\\\",22]\":\"%1\"}").arg(fingerprintC));

    // The question was asked about fingerprint A, but the store now holds C for the same host.
    // Confirming must not delete C; the page has to pick up the stored value and show it instead.
    QTest::mouseClick(question->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fingerprints(page) == QStringList{fingerprintC}; }));

    EXPECT_EQ(secure->value(QStringLiteral("trusted-hosts.v1")),
              QStringLiteral("{\"[\\\"web.example\\\",22]\":\"%1\"}").arg(fingerprintC));
}

} // namespace
