/*
 * Drives the server form with key presses and mouse clicks and checks the Host that comes out of
 * it. The form has two homes, a page on the navigator that saves into the workspace and the Quick
 * Connect dialog that only hands the Host back. A test opens one of them through the fixture,
 * fills in fields, submits, and then compares the outcome with the workspace, the preferences
 * store and the open sessions in the fixture's book. An outcome is read once the page or dialog
 * has closed, so tests of refused input close it themselves first. Tables of cases cover endpoint
 * parsing, the Enter key and the choice of identity.
 */
#include "support/qt_printers.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/message_bar.h"
#include "ui/host_form/drop_down.h"
#include "ui/host_form/host_form.h"
#include "ui/host_form/host_form_fixture.h"
#include "ui/host_form/switch_row.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HostFormFixture;
using mirun::testing::settle;

// Where the form under test is shown. It decides which button submits, which outcome is read and
// whether the host must land in the workspace.
enum class Mode { page, quickConnect };

// The result becomes part of a test's name, where GoogleTest accepts only letters, digits and
// underscores.
const char* modeName(Mode mode)
{
    return mode == Mode::page ? "page" : "quickConnect";
}

// The expected error text of a field without one. A named constant lets the conditional in the
// checks pick between two QStrings of the same type.
const QString noError;

// One set of typed texts with its expected result. The display decides which half of the test
// runs: if it is empty, error and errorField are compared, otherwise they are not read at all.
struct EndpointCase {
    // Ends up in the test's name, so it must be unique within the table and hold only letters,
    // digits or underscores.
    const char* name;
    QString address;
    QString username;
    QString port;
    // The saved Host's endpoint display, or empty when the form must refuse.
    QString display;
    QString error;
    EndpointField errorField = EndpointField::address;
};

// The rows pair what the address can carry inline with what the separate fields say. For example
// "server:2222" with an empty port field gives "deploy@server:2222", but with "22" in the port
// field it is refused, as the two disagree. 65536 is the first number above the valid range, and
// the IPv6 row also expects the address in lower case, FE80::1 becoming fe80::1.
const EndpointCase endpointCases[] = {
    {"UserInAddress", QStringLiteral("root@server"), {}, {}, QStringLiteral("root@server"), {}, {}},
    {"UserInField",
     QStringLiteral("server"),
     QStringLiteral("deploy"),
     {},
     QStringLiteral("deploy@server"),
     {},
     {}},
    {"AtFirstIsNoUser",
     QStringLiteral("@server"),
     {},
     {},
     {},
     QStringLiteral("Enter your SSH username."),
     EndpointField::username},
    {"UsersDiffer",
     QStringLiteral("alice@server"),
     QStringLiteral("bob"),
     {},
     {},
     QStringLiteral("The usernames differ. Use the same account or remove it from the address."),
     EndpointField::username},
    {"PortsDiffer",
     QStringLiteral("server:2222"),
     QStringLiteral("deploy"),
     QStringLiteral("22"),
     {},
     QStringLiteral("The two port numbers differ."),
     EndpointField::port},
    {"InlinePort",
     QStringLiteral("server:2222"),
     QStringLiteral("deploy"),
     {},
     QStringLiteral("deploy@server:2222"),
     {},
     {}},
    {"PortOutOfRange",
     QStringLiteral("server"),
     QStringLiteral("deploy"),
     QStringLiteral("65536"),
     {},
     QStringLiteral("Enter a port from 1 to 65535."),
     EndpointField::port},
    {"BadIpv4",
     QStringLiteral("root@300.1.1.1"),
     {},
     {},
     {},
     QStringLiteral("Enter a valid IPv4 address."),
     EndpointField::address},
    {"EmptyAddress",
     QStringLiteral("  "),
     QStringLiteral("deploy"),
     {},
     {},
     QStringLiteral("Enter a hostname or IP address."),
     EndpointField::address},
    {"Ipv6WithPort",
     QStringLiteral("ops@[FE80::1]:2200"),
     {},
     {},
     QStringLiteral("ops@[fe80::1]:2200"),
     {},
     {}},
    {"SpaceInUser",
     QStringLiteral("server"),
     QStringLiteral("a b"),
     {},
     {},
     QStringLiteral("Enter a username without spaces, slashes or colons."),
     EndpointField::username},
};

// Turns the enum used in the case tables into the live widget, so that a table can name a field
// before any form exists.
FormField* fieldOf(HostForm* form, EndpointField field)
{
    switch (field) {
    case EndpointField::address:
        return form->addressField();
    case EndpointField::username:
        return form->usernameField();
    case EndpointField::port:
        return form->portField();
    }
    // Reached only for a value that is none of the enumerators. Callers use the result without a
    // null check, so a new enumerator needs its own case above.
    return nullptr;
}

// Compares with the inner input, because that is the widget that takes the keyboard focus, not the
// FormField around it.
bool hasFocus(FormField* field)
{
    return QApplication::focusWidget() == field->input();
}

// Runs every endpoint case in both homes of the form, so the two must agree on what they accept
// and on the error they show.
class HostFormSubmit : public HostFormFixture,
                       public ::testing::WithParamInterface<std::tuple<Mode, EndpointCase>> {};

TEST_P(HostFormSubmit, GivesTheParsedEndpointOrShowsTheErrorUnderItsFieldWithTheFocus)
{
    const auto& [mode, c] = GetParam();
    HostForm* form = nullptr;
    QuickConnectDialog* dialog = nullptr;
    if (mode == Mode::page) {
        form = openPage();
    } else {
        dialog = openQuickConnect();
        // A dialog that failed to open becomes a null form, so the one assertion below covers both
        // modes and the dialog is not dereferenced later.
        form = dialog ? dialog->form() : nullptr;
    }
    ASSERT_NE(form, nullptr);
    type(form->addressField(), c.address);
    type(form->usernameField(), c.username);
    type(form->portField(), c.port);

    // The form has a submit button of its own only on the page. In Quick Connect the button
    // belongs to the dialog.
    QPushButton* submit = mode == Mode::page ? form->submitButton() : dialog->connectButton();
    QTest::mouseClick(submit, Qt::LeftButton);
    settle();

    // Refused input: the form must still be open, with nothing saved.
    if (c.display.isEmpty()) {
        ASSERT_TRUE(form->isVisible());
        // Checks all three fields, so that an error shown twice or under the wrong field fails
        // too. For PortsDiffer the port field must hold the message, and the address and username
        // fields must hold none.
        for (const EndpointField field :
             {EndpointField::address, EndpointField::username, EndpointField::port})
            EXPECT_EQ(fieldOf(form, field)->error(), field == c.errorField ? c.error : noError);
        EXPECT_TRUE(hasFocus(fieldOf(form, c.errorField)));
        EXPECT_TRUE(workspace->hosts().isEmpty());
        // The result stays pending while the form is open, so the form is closed before the
        // outcome is read. Closing it this way must give no Host.
        if (dialog)
            dialog->dismiss();
        else
            navigator->pop();
        EXPECT_FALSE(mode == Mode::page ? pageOutcome() : quickOutcome());
        return;
    }
    const std::optional<Host> host = mode == Mode::page ? pageOutcome() : quickOutcome();
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->endpoint.display(), c.display);
    // A new host gets an id of 16 characters in both modes, even when Quick Connect will not save
    // it.
    EXPECT_EQ(host->id.size(), 16);
    if (mode == Mode::page) {
        ASSERT_EQ(workspace->hosts().size(), 1);
        EXPECT_EQ(workspace->hosts().front(), *host);
        // A successful save also closes the page, which leaves the page below it on top.
        EXPECT_EQ(navigator->currentPage(), home);
    } else {
        // Quick Connect saves nothing and keeps the form's start values.
        EXPECT_TRUE(workspace->hosts().isEmpty());
        EXPECT_EQ(host->label, QString());
        EXPECT_EQ(host->group, QString());
        EXPECT_FALSE(host->favorite);
        EXPECT_FALSE(host->tmux);
        EXPECT_EQ(host->environment, QStringLiteral("Unlabeled"));
        EXPECT_EQ(host->keyId, std::nullopt);
    }
}

// Two modes times eleven cases make 22 tests, with names such as "page_UserInAddress" and
// "quickConnect_PortsDiffer".
INSTANTIATE_TEST_SUITE_P(Cases, HostFormSubmit,
                         ::testing::Combine(::testing::Values(Mode::page, Mode::quickConnect),
                                            ::testing::ValuesIn(endpointCases)),
                         [](const auto& info) {
                             // The conversion to std::string is needed because two C strings
                             // cannot be joined with +.
                             return std::string(modeName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

using HostFormTest = HostFormFixture;

// One form goes through all the steps, so a row without a user also proves that the caption and
// hint of the row before it are taken back.
TEST_F(HostFormTest, UsernameCaptionAndPlaceholderFollowTheUserNameTypedInTheAddress)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    struct Step {
        QString address;
        QString caption;
        QString hint;
    };
    // The user name ends at the last @, so "a@b@server" gives "a@b". An @ at the very start leaves
    // no user name, and the field falls back to its ordinary hint.
    const Step steps[] = {
        {QStringLiteral("server"), {}, QStringLiteral("e.g. deploy")},
        {QStringLiteral("root@server"), QStringLiteral("Username in address: root"),
         QStringLiteral("root")},
        {QStringLiteral("@server"), {}, QStringLiteral("e.g. deploy")},
        {QStringLiteral("a@b@server"), QStringLiteral("Username in address: a@b"),
         QStringLiteral("a@b")},
        {QString(), {}, QStringLiteral("e.g. deploy")},
    };

    for (const Step& step : steps) {
        type(form->addressField(), step.address);

        EXPECT_EQ(form->usernameField()->caption(), step.caption) << step.address.toStdString();
        EXPECT_EQ(form->usernameField()->hint(), step.hint) << step.address.toStdString();
    }
    // The address field's own caption must not change, whatever was typed into it.
    EXPECT_EQ(form->addressField()->caption(), QStringLiteral("You can also enter user@host."));
}

// The message stands under the username, but it depends on more than that field, so an edit of the
// address or the port must clear it as well.
TEST_F(HostFormTest, TheErrorGoesOnTheNextChangeOfAnyEndpointField)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    const EndpointField edited[] = {EndpointField::address, EndpointField::username,
                                    EndpointField::port};

    for (const EndpointField field : edited) {
        // type() replaces the whole text, so each round starts from the same conflict and the X
        // left by the round before is gone. In the last round that X goes into the port field.
        type(form->addressField(), QStringLiteral("alice@server"));
        type(form->usernameField(), QStringLiteral("bob"));
        type(form->portField(), QString());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(form->usernameField()->error(),
                  QStringLiteral(
                      "The usernames differ. Use the same account or remove it from the address."));

        // A single key press is the smallest possible change, and it must already be enough.
        QTest::keyClick(fieldOf(form, field)->input(), Qt::Key_X);

        EXPECT_EQ(form->usernameField()->error(), noError);
        // The form's own record of the error must go together with the text shown under the field.
        EXPECT_FALSE(form->endpointError().has_value());
    }
    // Once gone, the caption shows again where the error stood.
    type(form->addressField(), QStringLiteral("alice@server"));
    EXPECT_EQ(form->usernameField()->caption(), QStringLiteral("Username in address: alice"));
}

// One press of Enter in one field. A null focusGoesTo means that Enter must submit; otherwise it
// names the field that must get the focus while the form stays open.
struct EnterCase {
    const char* name;
    Mode mode;
    QString address;
    EndpointField pressedIn;
    // Where the focus goes when Enter does not submit: a field's object name.
    const char* focusGoesTo;
};

// In both modes Enter in the address submits once the address carries a user, and otherwise moves
// to the username. The two modes differ in the username and port fields: Quick Connect submits
// from them, while the page moves on, as it has more fields below.
const EnterCase enterCases[] = {
    {"PageAddressWithUserSubmits", Mode::page, QStringLiteral("root@server"),
     EndpointField::address, nullptr},
    {"PageAddressWithoutUserMovesOn", Mode::page, QStringLiteral("server"), EndpointField::address,
     "usernameField"},
    {"PageUsernameMovesOn", Mode::page, QStringLiteral("root@server"), EndpointField::username,
     "portField"},
    {"PagePortMovesOn", Mode::page, QStringLiteral("root@server"), EndpointField::port,
     "displayNameField"},
    {"QuickAddressWithUserSubmits", Mode::quickConnect, QStringLiteral("root@server"),
     EndpointField::address, nullptr},
    {"QuickAddressWithoutUserMovesOn", Mode::quickConnect, QStringLiteral("server"),
     EndpointField::address, "usernameField"},
    {"QuickUsernameSubmits", Mode::quickConnect, QStringLiteral("root@server"),
     EndpointField::username, nullptr},
    {"QuickPortSubmits", Mode::quickConnect, QStringLiteral("root@server"), EndpointField::port,
     nullptr},
};

class HostFormEnter : public HostFormFixture, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(HostFormEnter, SubmitsOrMovesTheFocusOn)
{
    const EnterCase& c = GetParam();
    QuickConnectDialog* dialog = c.mode == Mode::quickConnect ? openQuickConnect() : nullptr;
    HostForm* form = dialog ? dialog->form() : openPage();
    ASSERT_NE(form, nullptr);
    type(form->addressField(), c.address);
    FormField* pressed = fieldOf(form, c.pressedIn);
    // The text was typed into the address, so the focus is put on the field under test by hand
    // before Enter is pressed.
    pressed->input()->setFocus();

    QTest::keyClick(pressed->input(), Qt::Key_Return);
    settle();

    if (c.focusGoesTo) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // The focus sits on the inner input, while the object name belongs to the FormField around
        // it, hence the step up to the parent.
        EXPECT_EQ(QApplication::focusWidget()->parentWidget()->objectName(),
                  QString::fromUtf8(c.focusGoesTo));
        // On the page this also shows that Enter did not close the form. For the dialog both sides
        // are empty strings, so there is nothing to compare.
        EXPECT_EQ(c.mode == Mode::page ? navigator->currentPage()->objectName() : QString(),
                  c.mode == Mode::page ? QStringLiteral("hostFormPage") : QString());
        if (dialog)
            dialog->dismiss();
        else
            navigator->pop();
        settle();
        return;
    }
    // Enter submitted, so the form has closed by itself and its outcome can be read directly.
    const std::optional<Host> host = c.mode == Mode::page ? pageOutcome() : quickOutcome();
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->endpoint.display(), QStringLiteral("root@server"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostFormEnter, ::testing::ValuesIn(enterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFormTest, EditingKeepsTheIdAnEmptyPortKeeps22AndTheHostMovesToTheEnd)
{
    const Host edited = savedHost(QStringLiteral("root@web.example.com"));
    const Host other =
        savedHost(QStringLiteral("ops@db.example.com"), QStringLiteral("00000000000000b2"));
    // The edited host goes in first, so that its move behind the other one can be seen: {edited,
    // other} becomes {other, saved}.
    workspace->hosts() = {edited, other};
    HostForm* form = openPage(edited);
    ASSERT_NE(form, nullptr);
    // The default port is shown as an empty field. Saving the field untouched must give port 22
    // again, which is checked below.
    ASSERT_EQ(form->portField()->text(), QString());
    EXPECT_EQ(form->addressField()->text(), QStringLiteral("web.example.com"));
    EXPECT_EQ(form->usernameField()->text(), QStringLiteral("root"));
    EXPECT_EQ(form->labelField()->text(), QStringLiteral("Web"));
    EXPECT_EQ(form->environmentChoice()->currentText(), QStringLiteral("Staging"));

    // The spaces at both ends must be gone after saving, so that "  Front  " is stored as "Front".
    type(form->labelField(), QStringLiteral("  Front  "));
    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    // The same id is what makes this an edit and not a second host. The list must still hold two
    // entries afterwards.
    EXPECT_EQ(host->id, edited.id);
    EXPECT_EQ(host->endpoint.port(), 22);
    EXPECT_EQ(host->label, QStringLiteral("Front"));
    // The group and the environment were not touched, so they must pass through the form
    // unchanged.
    EXPECT_EQ(host->group, QStringLiteral("Edge"));
    EXPECT_EQ(host->environment, QStringLiteral("Staging"));
    ASSERT_EQ(workspace->hosts().size(), 2);
    EXPECT_EQ(workspace->hosts()[0], other);
    EXPECT_EQ(workspace->hosts()[1], *host);
    // The whole document reached the preferences store.
    EXPECT_TRUE(
        preferences->value(QStringLiteral("workspace.v1"))->contains(QStringLiteral("\"Front\"")));
}

TEST_F(HostFormTest, EditingAPortShowsItAndSavesIt)
{
    HostForm* form = openPage(savedHost(QStringLiteral("root@web.example.com:2222")));
    ASSERT_NE(form, nullptr);
    // A port other than 22 is written out, unlike the default one, so that the user can see and
    // change it.
    EXPECT_EQ(form->portField()->text(), QStringLiteral("2222"));

    type(form->portField(), QStringLiteral("2200"));
    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->endpoint.port(), 2200);
}

// Text made of whitespace alone counts as no text, and a tab is treated like a space.
TEST_F(HostFormTest, LabelAndGroupOfSpacesAreSavedEmpty)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    type(form->addressField(), QStringLiteral("root@server"));
    type(form->labelField(), QStringLiteral("   "));
    type(form->groupField(), QStringLiteral("\t "));

    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->label, QString());
    EXPECT_EQ(host->group, QString());
    // With an empty label the host's name falls back to the address, without the user.
    EXPECT_EQ(host->name(), QStringLiteral("server"));
}

// Fixes the start state of the page for a new server. A changed default, hint or order of the
// choices shows up here.
TEST_F(HostFormTest, ANewServerStartsUnlabeledWithTheSettingsDefaultAndSwitchesOff)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);

    EXPECT_EQ(form->environmentChoice()->texts(),
              (QStringList{QStringLiteral("Development"), QStringLiteral("Staging"),
                           QStringLiteral("Production"), QStringLiteral("Unlabeled")}));
    EXPECT_EQ(form->environmentChoice()->currentText(), QStringLiteral("Unlabeled"));
    EXPECT_EQ(form->identityChoice()->currentText(), QStringLiteral("Settings default"));
    EXPECT_FALSE(form->tmuxSwitch()->isChecked());
    EXPECT_FALSE(form->favoriteSwitch()->isChecked());
    // These two are not merely hidden but do not exist here, so code that shares the form between
    // its homes must expect null. A new server has nothing to forget, and the page shows its
    // options without a toggle.
    EXPECT_EQ(form->forgetButton(), nullptr);
    EXPECT_EQ(form->optionsToggle(), nullptr);
    EXPECT_EQ(form->addressField()->hint(), QStringLiteral("e.g. 203.0.113.10 or ssh.example.com"));
    EXPECT_EQ(form->portField()->hint(), QStringLiteral("22"));
    EXPECT_EQ(form->labelField()->hint(), QStringLiteral("Staging API"));
    EXPECT_EQ(form->groupField()->hint(), QStringLiteral("Infrastructure"));
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Save server"));
    auto* page = qobject_cast<AppBarPage*>(navigator->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Add Server"));
    EXPECT_LE(form->width(), HostFormPage::maximumColumnWidth);
    // Centred in the page's scrolling area.
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QPoint left = form->mapTo(scroll->viewport(), QPoint(0, 0));
    // Compares the left margin with the right one. In a viewport 1000 wide, a form 600 wide at x
    // 200 leaves 1000 - (200 + 600) = 200 on the right. Two pixels of slack allow for rounding.
    EXPECT_NEAR(left.x(), scroll->viewport()->width() - (left.x() + form->width()), 2);
    navigator->pop();
}

TEST_F(HostFormTest, PairedFieldsStackInANarrowWindowAndSitSideBySideInAWideOne)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    // Positions are mapped to the form because y() counts from a widget's direct parent, and
    // paired fields need not share one.
    const auto top = [form](QWidget* widget) { return widget->mapTo(form, QPoint()).y(); };
    EXPECT_EQ(top(form->environmentChoice()), top(form->identityChoice()));
    EXPECT_EQ(top(form->labelField()), top(form->groupField()));

    // Resizes the open form, so the layout has to change while it is shown and not just when it is
    // built.
    window->resize(400, 720);
    settle();

    EXPECT_LT(top(form->environmentChoice()), top(form->identityChoice()));
    EXPECT_LT(top(form->labelField()), top(form->groupField()));
    // The user name and port stay on one line: a port is short.
    EXPECT_EQ(top(form->usernameField()), top(form->portField()));
    navigator->pop();
}

TEST_F(HostFormTest, AnErrorOutOfViewIsScrolledIntoView)
{
    // The window is too low for the whole form, which makes the page scroll.
    window->resize(700, 320);
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    auto* scroll = navigator->currentPage()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    // Without this the address field might be in view from the start, and the test would prove
    // nothing.
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);

    // Nothing was typed, so submitting fails on the address, which is now scrolled out at the top.
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    settle();

    ASSERT_EQ(form->addressField()->error(), QStringLiteral("Enter a hostname or IP address."));
    const QRect field(form->addressField()->mapTo(scroll->viewport(), QPoint()),
                      form->addressField()->size());
    // Part of the field inside the viewport is enough. The rectangle is in viewport coordinates,
    // so a field still scrolled out would not meet it.
    EXPECT_TRUE(scroll->viewport()->rect().intersects(field));
    EXPECT_TRUE(hasFocus(form->addressField()));
    navigator->pop();
}

// Links a choice in the identity drop-down to the keyId that must be stored for it.
struct IdentityCase {
    const char* name;
    // The choice's shown text.
    QString choice;
    // Has three meanings: no value follows the settings default, a value that names no key stands
    // for the password choice, and otherwise it is the id of a key.
    std::optional<QString> keyId;
};

const IdentityCase identityCases[] = {
    {"SettingsDefaultStoresNoKeyId", QStringLiteral("Settings default"), std::nullopt},
    {"PasswordStoresTheEmptyKeyId", QStringLiteral("Password / verification"),
     QString(QLatin1String(""))},
    {"AKeyStoresItsId", QStringLiteral("Work laptop"), QStringLiteral("00000000000000c3")},
};

class HostFormIdentity : public HostFormFixture,
                         public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(HostFormIdentity, TheChosenIdentityBecomesTheKeyId)
{
    const IdentityCase& c = GetParam();
    // The key has to be in the workspace before the page opens, so that it is among the choices
    // from the start.
    workspace->keys().append(
        KeyInfo{QStringLiteral("00000000000000c3"), QStringLiteral("Work laptop"), {}, false});
    Host start = savedHost(QStringLiteral("root@server"));
    // Start from another choice, so that the case's choice is a real change.
    start.keyId = c.keyId == std::nullopt
                      ? std::optional<QString>(QStringLiteral("00000000000000c3"))
                      : std::nullopt;
    HostForm* form = openPage(start);
    ASSERT_NE(form, nullptr);
    // Fixes the exact texts first, because indexOf() below gives -1 for a text that is not in the
    // list, and that would choose nothing.
    ASSERT_EQ(
        form->identityChoice()->texts(),
        (QStringList{QStringLiteral("Settings default"), QStringLiteral("Password / verification"),
                     QStringLiteral("Work laptop")}));

    form->identityChoice()->box()->setCurrentIndex(
        form->identityChoice()->texts().indexOf(c.choice));
    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->keyId, c.keyId);
    // States outright whether a value is stored, as this is what separates the password choice
    // from the settings default.
    EXPECT_EQ(host->keyId.has_value(), c.keyId.has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostFormIdentity, ::testing::ValuesIn(identityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFormTest, ValuesTheDropDownsDoNotOfferAreShownAndKeptWhenUntouched)
{
    Host start = savedHost(QStringLiteral("root@server"));
    // None of the four standard environments, and below it a key id that the workspace does not
    // hold. Saving must not replace either with something from the lists.
    start.environment = QStringLiteral("QA lab");
    start.keyId = QStringLiteral("00000000000000ff");
    start.tmux = true;
    start.favorite = true;
    HostForm* form = openPage(start);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->environmentChoice()->currentText(), QStringLiteral("QA lab"));
    // The four standard environments plus the host's own one. Likewise the identity list has its
    // two fixed choices plus the unknown key, which makes 3.
    EXPECT_EQ(form->environmentChoice()->texts().size(), 5);
    EXPECT_EQ(form->identityChoice()->texts().size(), 3);
    EXPECT_TRUE(form->tmuxSwitch()->isChecked());
    EXPECT_TRUE(form->favoriteSwitch()->isChecked());

    // A key added meanwhile joins the choices without changing the chosen one.
    workspace->keys().append(
        KeyInfo{QStringLiteral("00000000000000c3"), QStringLiteral("Work laptop"), {}, false});
    // The list was changed in place, and persisting it is what goes with such a change. The task
    // is not awaited but kept in a variable until the test ends. After settle() the open form must
    // offer 3 + 1 = 4 identities.
    QCoro::Task<> persisting = workspace->persist();
    settle();
    EXPECT_EQ(form->identityChoice()->texts().size(), 4);
    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->environment, QStringLiteral("QA lab"));
    EXPECT_EQ(host->keyId, std::optional<QString>(QStringLiteral("00000000000000ff")));
    EXPECT_TRUE(host->tmux);
    EXPECT_TRUE(host->favorite);
}

TEST_F(HostFormTest, SwitchesAndEnvironmentReachTheHost)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    type(form->addressField(), QStringLiteral("root@server"));
    // One switch is turned on with the mouse and the other with the Space key, so both ways of
    // working a switch are covered.
    QTest::mouseClick(form->tmuxSwitch(), Qt::LeftButton);
    form->favoriteSwitch()->setFocus();
    QTest::keyClick(form->favoriteSwitch(), Qt::Key_Space);
    form->environmentChoice()->select(QStringLiteral("Production"));

    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_TRUE(host->tmux);
    EXPECT_TRUE(host->favorite);
    EXPECT_EQ(host->environment, QStringLiteral("Production"));
}

TEST_F(HostFormTest, SavingRefreshesOpenSessionsOfThatHostWhoseEndpointIsUnchanged)
{
    const Host edited = savedHost(QStringLiteral("root@server"));
    workspace->hosts() = {edited};
    SessionTab* same = book.add(edited);
    // The copy keeps the id, so the two sessions belong to the same saved host and differ only in
    // where they are connected.
    Host moved = edited;
    moved.endpoint = Endpoint::parse(QStringLiteral("root@elsewhere"));
    SessionTab* elsewhere = book.add(moved);
    settle();
    HostForm* form = openPage(edited);
    ASSERT_NE(form, nullptr);

    type(form->labelField(), QStringLiteral("Renamed"));
    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(same->host(), *host);
    // A session opened to another endpoint must keep its own host, or it would claim to be
    // connected to a place it is not.
    EXPECT_EQ(elsewhere->host(), moved);
}

TEST_F(HostFormTest, AFailedWorkspaceWriteKeepsTheFormOpenAndTheSessionsAsTheyWere)
{
    const Host edited = savedHost(QStringLiteral("root@server"));
    workspace->hosts() = {edited};
    // Waits until the original host is stored, so there is a good state to go back to before
    // writes are refused.
    mirun::testing::await(workspace->persist());
    SessionTab* tab = book.add(edited);
    settle();
    HostForm* form = openPage(edited);
    ASSERT_NE(form, nullptr);
    preferences->refuseWrites(true);

    type(form->labelField(), QStringLiteral("Renamed"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // The save runs on after the click, so the test waits for its failure to appear in the message
    // bar, or gives up at the time limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MessageBar::of(navigator)->text().isEmpty(); }));

    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("hostFormPage"));
    // The result must stay pending: the user can still correct or repeat the save, or leave.
    EXPECT_FALSE(pageResult->isReady());
    EXPECT_EQ(tab->host(), edited);
    // The refused change is not left in memory as if it were saved, and the form says why.
    ASSERT_EQ(workspace->hosts().size(), 1);
    EXPECT_EQ(workspace->hosts().front(), edited);
    // The typed text stays in the form although the workspace has gone back to the old host, so
    // nothing needs typing again.
    EXPECT_EQ(form->labelField()->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(MessageBar::of(navigator)->text(), QStringLiteral("Preferences failed to save"));

    // The same form saves once the store works again.
    preferences->refuseWrites(false);
    const std::optional<Host> host = save(form);
    ASSERT_TRUE(host.has_value());
    // The session takes over the new label only now, after a write that succeeded.
    EXPECT_EQ(tab->host(), *host);
}

TEST_F(HostFormTest, AFailedWriteReachesTheCallerOfSubmit)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);
    type(form->addressField(), QStringLiteral("root@server"));
    preferences->refuseWrites(true);

    // Awaits submit() directly instead of clicking the button, so the exception must come out of
    // the task to the caller.
    EXPECT_THROW(mirun::testing::await(form->submit()), PreferencesSaveFailed);
    // The failed save left the page open, so it is closed by hand, and that must give no host.
    navigator->pop();
    EXPECT_FALSE(pageOutcome().has_value());
}

TEST_F(HostFormTest, LockedEndpointFieldsAreReadOnlyAndSavingASessionsQuickHostAddsIt)
{
    // A Quick Connect host: a fresh id the workspace does not hold.
    Host session{.id = QStringLiteral("00000000000000d4"),
                 .endpoint = Endpoint::parse(QStringLiteral("ops@server:2222"))};
    session.environment = QStringLiteral("Unlabeled");
    SessionTab* tab = book.add(session);
    settle();
    // The second argument locks the endpoint, which an open session is already using. The label
    // and the other details can still be changed.
    HostForm* form = openPage(session, true);
    ASSERT_NE(form, nullptr);

    for (FormField* field : {form->addressField(), form->usernameField(), form->portField()})
        EXPECT_TRUE(field->input()->isReadOnly()) << field->objectName().toStdString();
    EXPECT_FALSE(form->labelField()->input()->isReadOnly());
    EXPECT_EQ(form->portField()->text(), QStringLiteral("2222"));
    // Checks the effect as well as the flag: typed keys must not change the text.
    QTest::keyClicks(form->addressField()->input(), QStringLiteral("xyz"));
    EXPECT_EQ(form->addressField()->text(), QStringLiteral("server"));

    type(form->labelField(), QStringLiteral("Ops box"));
    const std::optional<Host> host = save(form);

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->id, session.id);
    EXPECT_EQ(host->endpoint, session.endpoint);
    ASSERT_EQ(workspace->hosts().size(), 1);
    // The session variable still has its old, empty label, so this holds only if isSaved() does
    // not compare the label.
    EXPECT_TRUE(workspace->isSaved(session));
    // The endpoint is unchanged, so the open session takes over the new label as well.
    EXPECT_EQ(tab->host().label, QStringLiteral("Ops box"));
}

TEST_F(HostFormTest, LeavingThePageByBackGivesNoneAndSavesNothing)
{
    // This host is not put into the workspace, so a host found there at the end could only have
    // come from the form.
    HostForm* form = openPage(savedHost(QStringLiteral("root@server")));
    ASSERT_NE(form, nullptr);
    auto* page = qobject_cast<AppBarPage*>(navigator->currentPage());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Server profile"));
    type(form->labelField(), QStringLiteral("Changed"));

    QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);

    EXPECT_FALSE(pageOutcome().has_value());
    EXPECT_TRUE(workspace->hosts().isEmpty());
    // Leaving must not write at all, not even the same content again.
    EXPECT_TRUE(preferences->writes().isEmpty());
}

TEST_F(HostFormTest, TheGuideButtonOpensTheConnectionGuideAboveThePage)
{
    HostForm* form = openPage();
    ASSERT_NE(form, nullptr);

    QTest::mouseClick(form->guideButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("connectionGuide"));
    // The form lives on beneath the guide, so its widgets can still be read.
    EXPECT_EQ(form->guideButton()->text(), QStringLiteral("Connection guide"));
}

} // namespace
} // namespace mirun::ui
