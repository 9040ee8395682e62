#include "ui/files_page/file_row.h"

#include "ui/appearance/app_theme.h"
#include "ui/files_page/file_listing.h"
#include "ui/files_page/files_texts.h"
#include "ui/session_card/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

AppIcon kindIcon(EntryKind kind)
{
    switch (kind) {
    case EntryKind::folder:
        return AppIcon::folder;
    case EntryKind::link:
        return AppIcon::link;
    case EntryKind::file:
        return AppIcon::file;
    }
    return AppIcon::file;
}

QString kindText(const SftpEntry& entry)
{
    switch (entryKind(entry.attributes)) {
    case EntryKind::folder:
        return FilesTexts::folder;
    case EntryKind::link:
        return FilesTexts::symbolicLink;
    case EntryKind::file:
        break;
    }
    return fileSize(qint64(entry.attributes.size.value_or(0)));
}

} // namespace

FileRow::FileRow(AppIcon icon, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("parentDirectoryRow"));
    build(icon, title, QString());
}

FileRow::FileRow(SftpEntry entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("fileRow"));
    const EntryKind kind = entryKind(m_entry->attributes);
    build(kindIcon(kind), m_entry->name, kindText(*m_entry));

    const AppTheme& theme = appTheme();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("fileActionsMenu"));
    connect(m_menu->addAction(FilesTexts::rename), &QAction::triggered, this,
            &FileRow::renameRequested);
    if (kind != EntryKind::folder)
        connect(m_menu->addAction(FilesTexts::download), &QAction::triggered, this,
                &FileRow::downloadRequested);
    else
        connect(m_menu->addAction(FilesTexts::terminalHere), &QAction::triggered, this,
                &FileRow::terminalHereRequested);

    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("fileActions"));
    m_menuButton->setToolTip(FilesTexts::entryActions);
    m_menuButton->setAccessibleName(FilesTexts::entryActions);
    m_menuButton->setIcon(appIcon(AppIcon::moreVert, QColor::fromRgba(theme.palette.mutedText)));
    m_menuButton->setIconSize(QSize(22, 22));
    m_menuButton->setFixedSize(44, 44);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 22px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"
                       "QToolButton:hover { background: %1; }")
            .arg(QColor::fromRgba(theme.scheme.surfaceContainerHighest).name()));
    m_menuButton->setMenu(m_menu);
    layout()->addWidget(m_menuButton);
}

void FileRow::build(AppIcon icon, const QString& title, const QString& subtitle)
{
    const AppTheme& theme = appTheme();
    m_icon = icon;
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(theme.metrics.minimumRowHeight + (subtitle.isEmpty() ? 0 : 12));
    setAccessibleName(title);
    setAccessibleDescription(subtitle);

    m_iconLabel = new QLabel;
    m_iconLabel->setFixedSize(28, 28);
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor iconColour =
        QColor::fromRgba(icon == AppIcon::folder ? theme.palette.accent : theme.palette.mutedText);
    m_iconLabel->setPixmap(appIcon(icon, iconColour).pixmap(QSize(24, 24), devicePixelRatioF()));
    m_iconLabel->setAlignment(Qt::AlignCenter);

    // Names are shown in the terminal's face: they are what a shell would type.
    m_title = new ElidedLabel(
        title, m_entry ? AppTheme::monoFont(14.5, QFont::Medium) : theme.listTitleFont(),
        QColor::fromRgba(theme.palette.text), 1);
    m_title->setObjectName(QStringLiteral("fileName"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        m_subtitle = new ElidedLabel(subtitle, theme.listSubtitleFont(),
                                     QColor::fromRgba(theme.palette.mutedText), 1);
        m_subtitle->setObjectName(QStringLiteral("fileDetail"));
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_subtitle);
    }
    texts->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 6, 6);
    row->setSpacing(14);
    row->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
}

QString FileRow::title() const
{
    return m_title->text();
}

QString FileRow::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

QAction* FileRow::action(const QString& text) const
{
    if (!m_menu)
        return nullptr;
    for (QAction* action : m_menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void FileRow::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    if (!isEnabled())
        return;
    if (m_pressed)
        painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainerHigh));
    else if (underMouse())
        painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainer));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(theme.palette.accent), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

void FileRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void FileRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = std::exchange(m_pressed, false);
    update();
    if (event->button() == Qt::LeftButton && wasPressed &&
        rect().contains(event->position().toPoint()))
        emit activated();
}

void FileRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit activated();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FileRow::leaveEvent(QEvent* event)
{
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void FileRow::changeEvent(QEvent* event)
{
    // Dim the texts with the row, as the icon dims itself.
    if (event->type() == QEvent::EnabledChange) {
        const AppTheme& theme = appTheme();
        QColor text = QColor::fromRgba(theme.palette.text);
        QColor muted = QColor::fromRgba(theme.palette.mutedText);
        if (!isEnabled()) {
            text.setAlphaF(0.45);
            muted.setAlphaF(0.45);
        }
        m_title->setColour(text);
        if (m_subtitle)
            m_subtitle->setColour(muted);
        m_iconLabel->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

} // namespace mirun::ui
