/*
 * Checks the help page on connecting, both as a screen and as text. One test opens it through the
 * navigator and compares its labels with the section list and with the expected titles. The other
 * two read the static section list alone, so they need no window, and between them they cover the
 * body of each section.
 */
#include "support/qt_printers.h"
#include "ui/common/navigator.h"
#include "ui/connection_guide/connection_guide.h"
#include "ui/ui_test_window.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;
using mirun::testing::shownWindow;

// The expected titles in page order. They are compared with the sections by index, so a changed
// order fails just as a changed wording does.
const QStringList titles = {
    QStringLiteral("Choose an SSH account"),  QStringLiteral("Enter the server address"),
    QStringLiteral("Verify the fingerprint"), QStringLiteral("Sign in"),
    QStringLiteral("Open your files"),        QStringLiteral("If the connection fails"),
};

// Opens the guide from a widget inside the navigator, the way another page would, and ends by
// popping it to see that the opener is current again.
TEST(ConnectionGuide, OpensAsAPageWithSixSectionsInOrder)
{
    auto window = shownWindow();
    auto* layout = new QVBoxLayout(window.get());
    auto* navigator = new Navigator;
    layout->addWidget(navigator);
    auto* home = new QWidget;
    navigator->setRoot(home);

    openConnectionGuide(home);
    settle();

    auto* guide = qobject_cast<ConnectionGuide*>(navigator->currentPage());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->appBar()->title(), QStringLiteral("Connection guide"));
    // Checked before the loop, which indexes the sections by the size of titles.
    ASSERT_EQ(ConnectionGuide::sections().size(), titles.size());
    for (int index = 0; index < titles.size(); ++index) {
        const ConnectionGuide::Section& section = ConnectionGuide::sections()[index];
        EXPECT_EQ(section.title, titles[index]);
        // The object names count from 1 while the list counts from 0, so section 0 is shown by
        // guideTitle1 and guideBody1.
        auto* title = guide->findChild<QLabel*>(QStringLiteral("guideTitle%1").arg(index + 1));
        auto* body = guide->findChild<QLabel*>(QStringLiteral("guideBody%1").arg(index + 1));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(title->text(), section.title);
        // Both positions are mapped to the guide, because a label's own y is relative to its
        // parent and the two parents may differ.
        EXPECT_EQ(body->text(), section.body);
        // Titles stand above their bodies, sections in order down the page.
        EXPECT_LT(title->mapTo(guide, QPoint()).y(), body->mapTo(guide, QPoint()).y());
    }
    // The texts may be taller than the window, so the page has to be able to scroll.
    EXPECT_NE(guide->findChild<QScrollArea*>(), nullptr);

    navigator->pop();
    settle();
    EXPECT_EQ(navigator->currentPage(), home);
}

// Compares the bodies word for word, so each change of wording has to be made here too. Index 1 is
// left out because the next test checks it by pattern.
TEST(ConnectionGuide, SectionTextsAreExact)
{
    const QList<ConnectionGuide::Section>& sections = ConnectionGuide::sections();
    // Guards the fixed indices below, which go up to 5.
    ASSERT_EQ(sections.size(), 6);

    // Neighbouring literals are joined by the compiler, so the places where the text is split
    // carry no meaning, but the spaces at the ends of the pieces do.
    EXPECT_EQ(sections[0].body,
              QStringLiteral("For cPanel, use the username you use to sign in to cPanel. An extra "
                             "account created under "
                             "FTP Accounts works with FTP clients. Mirun uses SSH for the terminal "
                             "and SFTP for files. "
                             "Ask your administrator to enable shell access for the account."));
    EXPECT_EQ(
        sections[2].body,
        QStringLiteral(
            "On the first connection, compare the SHA-256 fingerprint with one supplied by your "
            "administrator. Trust it when they match. If a trusted fingerprint changes, verify the "
            "new "
            "value independently before changing trust in Settings."));
    EXPECT_EQ(
        sections[3].body,
        QStringLiteral(
            "Use the SSH account password when the server allows password login. For key-only "
            "servers, import your private key in Settings \u2192 Key manager and choose it for the "
            "server. Its matching public key must already be authorized on the server. Enter any "
            "verification code when prompted."));
    EXPECT_EQ(
        sections[4].body,
        QStringLiteral(
            "Once connected, use the folder button in the terminal to open Files on that server. "
            "Save the server from the session menu to reconnect from Hosts."));
    EXPECT_EQ(
        sections[5].body,
        QStringLiteral(
            "Authentication failed means the SSH service responded. Check the SSH username, "
            "password or selected key. Server unreachable means you should check the address, SSH "
            "port and network connection."));
}

// The sample address in this text may change as long as it stays on a domain reserved for
// documentation. The rest of the section is fixed.
TEST(ConnectionGuide, TheAddressSectionShowsAUserAtAHostOfADocumentationDomain)
{
    const QString body = ConnectionGuide::sections()[1].body;
    static const QRegularExpression shape(
        QStringLiteral("^In Hosts, tap Quick Connect\\. Enter the server IP or hostname, then your "
                       "SSH username\\. You can also type "
                       "([a-z][a-z0-9-]*)@((?:[a-z0-9-]+\\.)*example\\.(?:com|org|net))\\. Leave "
                       "Port blank for 22 or enter the "
                       "SSH port supplied by your host\\.$"));

    EXPECT_TRUE(shape.match(body).hasMatch()) << body.toStdString();
}

} // namespace
} // namespace mirun::ui
