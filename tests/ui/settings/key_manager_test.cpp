#include "core/keys/key_generation.h"
#include "support/keys/ssh_keygen.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "ui/common/app_bar_page.h"
#include "ui/settings/key_manager.h"
#include "ui/settings/settings_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace mirun;
using namespace mirun::testing;
using mirun::ui::KeyManager;

namespace {

class KeyManagerTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        QTest::mouseClick(settings->link(QStringLiteral("Key manager")), Qt::LeftButton);
        settle();
        manager = shownBody<KeyManager>();
        ASSERT_NE(manager, nullptr);
    }

    // Writes a key file and queues it as the open dialog's answer.
    void pickFile(const QByteArray& content)
    {
        const QString path = folder.filePath(QStringLiteral("id_key%1").arg(++files));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        dialogs->answerOpen(ChosenFile{path, QStringLiteral("id_key")});
    }

    QStringList panelTexts(const QString& name) const
    {
        QStringList texts;
        for (QWidget* panel : manager->keyPanels())
            if (auto* label = panel->findChild<QLabel*>(name))
                texts.append(label->text());
        return texts;
    }

    bool waitUntilIdle() const
    {
        return QTest::qWaitFor([&] { return !manager->busy(); }, 60000);
    }

    QTemporaryDir folder;
    int files = 0;
    KeyManager* manager = nullptr;
};

struct GenerateCase {
    const char* name;
    QString keyName;
    QString passphrase;
    QString confirmation;
    std::optional<QString> subtitle; // none: nothing stored
    QString message;
};

class KeyGeneration : public KeyManagerTest, public ::testing::WithParamInterface<GenerateCase> {};

TEST_P(KeyGeneration, AsksNameAndPassphraseTwice)
{
    const GenerateCase& example = GetParam();

    QTest::mouseClick(manager->generateButton(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Generate Ed25519 key"));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Generate"));
    ASSERT_EQ(dialog->fieldWidgets().size(), 3);
    EXPECT_EQ(dialog->fieldWidgets()[1]->label(), QStringLiteral("Passphrase (optional)"));
    EXPECT_EQ(dialog->fieldWidgets()[2]->label(), QStringLiteral("Confirm passphrase"));
    EXPECT_EQ(dialog->fieldWidgets()[1]->input()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(manager->busy());
    EXPECT_FALSE(manager->generateButton()->isEnabled());
    EXPECT_FALSE(manager->importButton()->isEnabled());
    answer(dialog, {example.keyName, example.passphrase, example.confirmation});
    ASSERT_TRUE(waitUntilIdle());
    settle();

    if (!example.message.isEmpty()) {
        EXPECT_TRUE(waitForMessage(example.message));
    }
    if (!example.subtitle) {
        EXPECT_TRUE(workspace->keys().isEmpty());
        EXPECT_TRUE(secure->values().isEmpty());
        EXPECT_TRUE(manager->emptyLabel()->isVisible());
        return;
    }
    ASSERT_EQ(workspace->keys().size(), 1);
    EXPECT_EQ(panelTexts(QStringLiteral("keyName")), QStringList{example.keyName.trimmed()});
    EXPECT_EQ(panelTexts(QStringLiteral("keySubtitle")), QStringList{*example.subtitle});
    EXPECT_FALSE(manager->emptyLabel()->isVisible());
    EXPECT_TRUE(manager->generateButton()->isEnabled());
    EXPECT_FALSE(manager->progress()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    KeyManager, KeyGeneration,
    ::testing::Values(
        GenerateCase{"WithoutPassphrase",
                     QStringLiteral("laptop"),
                     {},
                     {},
                     QStringLiteral("ssh-ed25519"),
                     {}},
        GenerateCase{
            "NameTrimmed", QStringLiteral("  laptop  "), {}, {}, QStringLiteral("ssh-ed25519"), {}},
        GenerateCase{"WithPassphrase",
                     QStringLiteral("deploy"),
                     QStringLiteral("correct horse"),
                     QStringLiteral("correct horse"),
                     QStringLiteral("ssh-ed25519 \u00b7 passphrase protected"),
                     {}},
        GenerateCase{"EmptyConfirmation",
                     QStringLiteral("deploy"),
                     QStringLiteral("secret"),
                     {},
                     std::nullopt,
                     KeyManager::differMessage},
        GenerateCase{"ConfirmationDiffersBySpace", QStringLiteral("deploy"),
                     QStringLiteral("secret"), QStringLiteral("secret "), std::nullopt,
                     KeyManager::differMessage},
        GenerateCase{"NameOfSpaces",
                     QStringLiteral("    "),
                     {},
                     {},
                     std::nullopt,
                     KeyManager::failureMessage},
        GenerateCase{"NameWithControl",
                     QStringLiteral("bad\u0007name"),
                     {},
                     {},
                     std::nullopt,
                     KeyManager::failureMessage}),
    [](const auto& info) { return std::string(info.param.name); });

struct ImportCase {
    const char* name;
    QString type;       // ssh-keygen -t
    QString format;     // ssh-keygen -m
    QString passphrase; // the key's own; empty: not encrypted
    QString typed;      // the passphrase typed into the dialog
    std::optional<QString> subtitle;
};

class KeyImport : public KeyManagerTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(KeyImport, AsksThePassphraseOnlyForEncryptedKeys)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    const ImportCase& example = GetParam();
    pickFile(test::keygenPrivateKey(example.type, example.format, example.passphrase).toUtf8());

    QTest::mouseClick(manager->importButton(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Import OpenSSH key"));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Import"));
    const bool encrypted = !example.passphrase.isEmpty();
    ASSERT_EQ(dialog->fieldWidgets().size(), encrypted ? 2 : 1);
    EXPECT_EQ(dialog->fieldWidgets()[0]->label(), QStringLiteral("Key name"));
    if (encrypted) {
        EXPECT_EQ(dialog->fieldWidgets()[1]->label(), QStringLiteral("Key passphrase"));
        EXPECT_EQ(dialog->fieldWidgets()[1]->input()->echoMode(), QLineEdit::Password);
        // The passphrase cannot be left empty.
        answer(dialog, {QStringLiteral("imported"), QString()});
        EXPECT_FALSE(dialog->isClosed());
        EXPECT_EQ(dialog->fieldWidgets()[1]->error(), QStringLiteral("Enter a value"));
    }
    answer(dialog, {QStringLiteral("imported"), example.typed});
    ASSERT_TRUE(waitUntilIdle());
    settle();

    if (!example.subtitle) {
        EXPECT_TRUE(waitForMessage(KeyManager::failureMessage));
        EXPECT_TRUE(workspace->keys().isEmpty());
        return;
    }
    EXPECT_EQ(panelTexts(QStringLiteral("keySubtitle")), QStringList{*example.subtitle});
    ASSERT_EQ(workspace->keys().size(), 1);
    EXPECT_TRUE(workspace->keys().front().publicKey.endsWith(QStringLiteral(" imported")));
}

INSTANTIATE_TEST_SUITE_P(
    KeyManager, KeyImport,
    ::testing::Values(ImportCase{"PlainOpenSsh",
                                 QStringLiteral("ed25519"),
                                 QStringLiteral("RFC4716"),
                                 {},
                                 {},
                                 QStringLiteral("ssh-ed25519")},
                      ImportCase{"EncryptedOpenSsh", QStringLiteral("ed25519"),
                                 QStringLiteral("RFC4716"), QStringLiteral("pass phrase"),
                                 QStringLiteral("pass phrase"),
                                 QStringLiteral("ssh-ed25519 \u00b7 passphrase protected")},
                      ImportCase{"PlainPemRsa",
                                 QStringLiteral("rsa"),
                                 QStringLiteral("PEM"),
                                 {},
                                 {},
                                 QStringLiteral("ssh-rsa")},
                      ImportCase{"EncryptedPemEc", QStringLiteral("ecdsa"), QStringLiteral("PEM"),
                                 QStringLiteral("pem secret"), QStringLiteral("pem secret"),
                                 QStringLiteral("ecdsa-sha2-nistp256 \u00b7 passphrase protected")},
                      ImportCase{"WrongPassphrase", QStringLiteral("ed25519"),
                                 QStringLiteral("RFC4716"), QStringLiteral("right"),
                                 QStringLiteral("wrong"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedFileCase {
    const char* name;
    QByteArray content;
};

class KeyImportRefused : public KeyManagerTest,
                         public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(KeyImportRefused, FailsRightAfterTheFileDialog)
{
    pickFile(GetParam().content);

    QTest::mouseClick(manager->importButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_TRUE(waitForMessage(KeyManager::failureMessage));
    EXPECT_TRUE(navigator->modals().isEmpty());
    EXPECT_TRUE(workspace->keys().isEmpty());
    EXPECT_TRUE(manager->importButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    KeyManager, KeyImportRefused,
    ::testing::Values(
        RefusedFileCase{"PlainText", QByteArray("These are my notes, not a key.\n")},
        RefusedFileCase{"PublicKey",
                        QByteArray("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDx laptop\n")},
        RefusedFileCase{"Empty", QByteArray()},
        RefusedFileCase{"NotUtf8", QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----\n\xff\xfe\n")},
        RefusedFileCase{"TooLarge", QByteArray(1048577, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyManagerTest, TheButtonsStackWhenTheWindowIsTooNarrowForBoth)
{
    for (const int width : {1100, 400}) {
        window->resize(width, 760);
        settle();
        QPushButton* generate = manager->generateButton();
        QPushButton* import = manager->importButton();

        const QRect first(generate->mapTo(window.get(), QPoint()), generate->size());
        const QRect second(import->mapTo(window.get(), QPoint()), import->size());

        // Neither label is cut, and the two never overlap or leave the page.
        EXPECT_GE(generate->width(), generate->sizeHint().width()) << width;
        EXPECT_GE(import->width(), import->sizeHint().width()) << width;
        EXPECT_FALSE(first.intersects(second)) << width;
        EXPECT_LE(second.right(), manager->mapTo(window.get(), QPoint(manager->width(), 0)).x())
            << width;
        if (width < 500)
            EXPECT_GT(second.top(), first.bottom()) << width;
        else
            EXPECT_EQ(second.top(), first.top()) << width;
    }
}

// Tab from the back button goes straight to the first button: no stop in between that shows
// nothing (the page's scroll area).
TEST_F(KeyManagerTest, TabFromTheBackButtonReachesTheFirstButton)
{
    auto* page = qobject_cast<mirun::ui::AppBarPage*>(
        window->findChild<QWidget*>(QStringLiteral("settingsRoute")));
    ASSERT_NE(page, nullptr);
    page->appBar()->backButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->appBar()->backButton()->hasFocus(); }));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    EXPECT_EQ(QApplication::focusWidget(), manager->generateButton());
}

TEST_F(KeyManagerTest, CancellingTheFileDialogOrTheFormStoresNothing)
{
    QTest::mouseClick(manager->importButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(dialogs->openCalls(), 1);
    EXPECT_TRUE(navigator->modals().isEmpty());

    QTest::mouseClick(manager->generateButton(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_TRUE(workspace->keys().isEmpty());
    EXPECT_EQ(shownMessage(), QString());
    EXPECT_TRUE(manager->emptyLabel()->isVisible());
    EXPECT_EQ(manager->emptyLabel()->text(),
              QStringLiteral("Generate or import a private key to use it with a server."));
}

TEST_F(KeyManagerTest, CopiesTheWholePublicKey)
{
    const KeyInfo key = await(workspace->addKey(
        QStringLiteral("laptop"), generatePrivateKeyText(QStringLiteral("laptop"), std::nullopt),
        std::nullopt));
    settle();
    ASSERT_EQ(manager->keyPanels().size(), 1);
    auto* copy =
        manager->keyPanels().front()->findChild<QToolButton*>(QStringLiteral("copyPublicKey"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy public key"));

    QTest::mouseClick(copy, Qt::LeftButton);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), key.publicKey);
    EXPECT_TRUE(waitForMessage(QStringLiteral("Public key copied.")));
}

TEST_F(KeyManagerTest, RemovingAKeyAsksAndClearsItsUses)
{
    const KeyInfo key = await(workspace->addKey(
        QStringLiteral("deploy"), generatePrivateKeyText(QStringLiteral("deploy"), std::nullopt),
        std::nullopt));
    Host host{.id = QStringLiteral("00000000000000a1"),
              .endpoint = Endpoint::parse(QStringLiteral("deploy@web.example"))};
    host.keyId = key.id;
    await(workspace->saveHost(host));
    workspace->preferences().preferredKey = key.id;
    await(workspace->persist());
    settle();
    auto* remove =
        manager->keyPanels().front()->findChild<QToolButton*>(QStringLiteral("removeKey"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove private key"));

    // Cancelled first: nothing changes.
    QTest::mouseClick(remove, Qt::LeftButton);
    ui::ConfirmDialog* question = waitForDialog<ui::ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Remove private key?"));
    EXPECT_EQ(question->actionButton()->text(), QStringLiteral("Remove"));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(workspace->keys().size(), 1);

    QTest::mouseClick(remove, Qt::LeftButton);
    question = waitForDialog<ui::ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    QStringList texts;
    for (const QLabel* label : question->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove deploy from this device?")));
    QTest::mouseClick(question->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->keys().isEmpty(); }));
    settle();

    EXPECT_EQ(workspace->hosts().front().keyId, std::nullopt);
    EXPECT_EQ(workspace->preferences().preferredKey, std::nullopt);
    EXPECT_FALSE(secure->value(QStringLiteral("identity.") + key.id).has_value());
    EXPECT_TRUE(manager->keyPanels().isEmpty());
    EXPECT_TRUE(manager->emptyLabel()->isVisible());
}

TEST_F(KeyManagerTest, ASecondAddWhileBusyDoesNothing)
{
    QTest::mouseClick(manager->generateButton(), Qt::LeftButton);
    ui::FormDialog* dialog = waitForDialog<ui::FormDialog>();
    ASSERT_NE(dialog, nullptr);

    manager->importKey();
    manager->generateKey();
    settle();

    EXPECT_EQ(dialogs->openCalls(), 0);
    EXPECT_EQ(navigator->modals().size(), 1);
    EXPECT_TRUE(manager->progress()->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntilIdle());
}

} // namespace
