#pragma once

// One row of the files list: an icon, a title and a line below it, and for entries a menu
// button at the right. The "Parent directory" row is the same row without a menu. Tapping the
// row (or Enter while it has the focus) activates it.

#include "core/sftp/protocol/sftp_types.h"
#include "ui/common/app_icons.h"
#include "ui/common/tap_row.h"

#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace mirun::ui {

class ElidedLabel;

class FileRow : public TapRow {
    Q_OBJECT

public:
    // The parent-directory row.
    FileRow(AppIcon icon, const QString& title, QWidget* parent = nullptr);
    // An entry of the listing, with its menu: "Rename", then "Download" unless it is a folder,
    // then "Open terminal here" for folders.
    explicit FileRow(SftpEntry entry, QWidget* parent = nullptr);

    const std::optional<SftpEntry>& entry() const { return m_entry; }
    QString title() const;
    QString subtitle() const;
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    // The menu's actions by their text; null when the row has no such action.
    QAction* action(const QString& text) const;

signals:
    void activated();
    void renameRequested();
    void downloadRequested();
    void terminalHereRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build(AppIcon icon, const QString& title, const QString& subtitle);

    std::optional<SftpEntry> m_entry;
    AppIcon m_icon = AppIcon::file;
    QLabel* m_iconLabel = nullptr;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    QMenu* m_menu = nullptr;
    QToolButton* m_menuButton = nullptr;
};

} // namespace mirun::ui
