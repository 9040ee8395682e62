/*
 * Shows the entries of the Workspace's trust store and lets the user forget one. rebuild() starts
 * read(), which waits for the store and hands the result to show() to replace the rows; a row's
 * button starts forget(), which asks first, removes the entry and then reads again. The page may
 * be destroyed while either coroutine is suspended, so both hold a QPointer to it and test that
 * before touching members. m_generation numbers the reads, so that an overtaken one leaves the
 * page alone.
 */
#include "ui/settings/trusted_hosts_page.h"

#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/panel.h"
#include "ui/settings/spinner.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTrustedHosts, "mirun.ui.trust")

namespace mirun::ui {
namespace {

const QString forgetTitle = QStringLiteral("Forget server fingerprint?");
const QString forgetBody = QStringLiteral(
    "Verify the new fingerprint with the server administrator before connecting again.");
const QString forgetAction = QStringLiteral("Forget");
const QString separator = QStringLiteral(" \u00b7 ");

} // namespace

// A trust id is expected to be a JSON array, but text that does not parse as one is returned
// unchanged, so the row still has a title. An empty array gives an empty title.
QString TrustedHostsPage::titleFor(const QString& trustId)
{
    const QJsonDocument document = QJsonDocument::fromJson(trustId.toUtf8());
    if (!document.isArray())
        return trustId;
    QStringList parts;
    for (const QJsonValue& element : document.array()) {
        if (element.isString())
            parts.append(element.toString());
        else if (element.isDouble())
            parts.append(QString::number(element.toInteger()));
        else
            parts.append(element.toVariant().toString());
    }
    return parts.join(separator);
}

TrustedHostsPage::TrustedHostsPage(QWidget* parent)
    : SettingsBody(parent)
    , m_spinner(new Spinner)
    , m_notice(new QLabel)
    , m_list(new QVBoxLayout)
{
    setObjectName(QStringLiteral("trustedHosts"));
    m_notice->setObjectName(QStringLiteral("trustNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setFont(AppTheme::uiFont(15));
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    m_notice->setPalette(palette);
    // Stays hidden until a read fails or returns an empty list.
    m_notice->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    column->addSpacing(24);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_notice);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    // Nesting the list in the page's layout makes the page the parent of rows that show() adds
    // later.
    column->addLayout(m_list);
    column->addStretch(1);
}

QStringList TrustedHostsPage::titles() const
{
    return m_titles;
}

void TrustedHostsPage::rebuild()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    read();
}

QCoro::Task<> TrustedHostsPage::read()
{
    Workspace* current = workspace();
    if (!current)
        co_return;
    // Numbers this read. If rebuild() runs twice before the store answers, the reads hold 1 and 2;
    // whichever order they finish in, read 1 finds m_generation at 2 and returns without changing
    // the page.
    const quint64 generation = ++m_generation;
    // The spinner shows only until a first list is there; later reads replace it quietly.
    if (!m_everShown) {
        // A failed first read leaves m_everShown false, so the next attempt comes through here
        // again and shows the spinner in place of the error text.
        m_state = State::reading;
        m_spinner->show();
        m_notice->hide();
    }
    QPointer<TrustedHostsPage> self(this);
    QList<mirun::TrustedHost> entries;
    bool failed = false;
    try {
        QCoro::Task<QList<mirun::TrustedHost>> reading = current->trust().entries();
        entries = co_await reading;
    } catch (const std::exception& error) {
        qCWarning(lcTrustedHosts) << "Reading the trusted hosts failed:" << error.what();
        // Only noted here, so that the check below also drops a failure that belongs to an
        // overtaken read or a destroyed page.
        failed = true;
    }
    // The pointer is tested first because m_generation is itself a member of the page.
    if (!self || generation != m_generation)
        co_return;
    m_spinner->hide();
    if (failed) {
        m_state = State::failed;
        // Clears rows left from an earlier successful read, so the error text does not stand above
        // an outdated list.
        show({});
        m_notice->setAlignment(Qt::AlignHCenter);
        m_notice->setText(readFailedText);
        m_notice->show();
        co_return;
    }
    m_everShown = true;
    m_state = State::shown;
    // Undoes the centring that a failed read may have left on the shared label.
    m_notice->setAlignment(Qt::AlignLeft);
    m_notice->setText(emptyText);
    m_notice->setVisible(entries.isEmpty());
    show(entries);
}

void TrustedHostsPage::show(const QList<mirun::TrustedHost>& entries)
{
    for (QWidget* old : std::as_const(m_rows)) {
        // deleteLater() waits for the event loop; hiding first takes the old row out of the layout
        // at once, so old and new rows are not laid out together.
        old->hide();
        old->deleteLater();
    }
    m_rows.clear();
    m_titles.clear();
    for (const mirun::TrustedHost& entry : entries) {
        QWidget* added = row(entry);
        m_list->addWidget(added);
        m_rows.append(added);
        // Appended in step with m_rows, so the same index in both lists means the same entry.
        m_titles.append(titleFor(entry.trustId));
    }
}

QWidget* TrustedHostsPage::row(const mirun::TrustedHost& entry)
{
    const AppTheme& theme = appTheme();
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(titleFor(entry.trustId));
    title->setObjectName(QStringLiteral("trustTitle"));
    // Trust ids and fingerprints are data from the store; plain text keeps QLabel from rendering
    // anything in them that looks like markup.
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.listTitleFont());
    // Ignoring the width hint keeps a long title from forcing the page wider. The fingerprint
    // below does the same and wraps instead.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* fingerprint = new QLabel(entry.fingerprint);
    fingerprint->setObjectName(QStringLiteral("trustFingerprint"));
    fingerprint->setTextFormat(Qt::PlainText);
    fingerprint->setFont(AppTheme::monoFont(13));
    fingerprint->setWordWrap(true);
    // Lets the user select and copy the fingerprint to compare it elsewhere.
    fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fingerprint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (auto [label, colour] :
         {std::pair{title, theme.palette.text}, std::pair{fingerprint, theme.palette.mutedText}}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
        label->setPalette(palette);
    }
    texts->addWidget(title);
    texts->addWidget(fingerprint);
    layout->addLayout(texts, 1);
    auto* forgetButton = new QToolButton;
    forgetButton->setObjectName(QStringLiteral("forgetFingerprint"));
    forgetButton->setIcon(appIcon(AppIcon::deleteOutline, QColor::fromRgba(theme.palette.text)));
    forgetButton->setIconSize(QSize(22, 22));
    forgetButton->setFixedSize(44, 44);
    forgetButton->setAutoRaise(true);
    forgetButton->setToolTip(forgetText);
    forgetButton->setAccessibleName(forgetText);
    forgetButton->setCursor(Qt::PointingHandCursor);
    // The entry is captured by value because the reference ends with this call. forget() takes its
    // own copy in turn, since a new read may delete this button and its lambda while the question
    // is open.
    connect(forgetButton, &QToolButton::clicked, this, [this, entry] { forget(entry); });
    layout->addWidget(forgetButton, 0, Qt::AlignVCenter);
    auto* panel = new Panel(content);
    panel->setObjectName(QStringLiteral("trustRow"));
    return panel;
}

QCoro::Task<> TrustedHostsPage::forget(mirun::TrustedHost entry)
{
    Workspace* current = workspace();
    if (!current)
        co_return;
    QPointer<TrustedHostsPage> self(this);
    QCoro::Task<bool> asking = confirm(this, forgetTitle, forgetBody, forgetAction);
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    try {
        // Removes the entry only while it still holds the fingerprint shown here.
        QCoro::Task<> forgetting = current->trust().forget(entry.trustId, entry.fingerprint);
        co_await forgetting;
    } catch (const std::exception& error) {
        qCWarning(lcTrustedHosts) << "Forgetting a fingerprint failed:" << error.what();
        // The row would simply stay, as if the click had been missed.
        if (self)
            message(self, forgetFailedMessage);
    }
    // Runs after success and failure alike, so the rows show what the store holds now and not what
    // this call assumed.
    if (self)
        self->read();
}

} // namespace mirun::ui
