#pragma once

// The Hosts tab: Quick Connect and Add Server, the open sessions as compact cards, and the
// saved servers with their search, grouped as HostListModel says. The search text is the
// tab's own state and survives tab switches and rebuilds.

#include "core/models/host.h"
#include "ui/home/home_page_frame.h"

#include <QPointer>

#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;

namespace mirun {
class SessionBook;
class Workspace;
} // namespace mirun

namespace mirun::ui {

class HomeActionRow;
class HostTile;
class MessagePanel;
class SessionCardList;

class HostsPage : public HomePageFrame {
    Q_OBJECT

public:
    static inline const QString searchPlaceholder = QStringLiteral("Search by name, host, or IP");
    static inline const QString noMatchesText = QStringLiteral("No matches.");

    // `context`: the position actions run from (the home screen), which outlives every tile.
    explicit HostsPage(QWidget* context, QWidget* parent = nullptr);

    void applyHomeLayout(const HomeLayout& layout);
    void setTextScale(qreal scale);
    void rebuild(Workspace* workspace, SessionBook* book);

    // The query as kept: trimmed and lower-cased.
    QString query() const { return m_query; }
    QLineEdit* searchField() const { return m_search; }
    HomeActionRow* actionRow() const { return m_actions; }
    SessionCardList* sessions() const { return m_sessions; }
    QWidget* sessionsColumn() const { return m_sessionsColumn; }
    QWidget* serversColumn() const { return m_serversColumn; }
    bool twoColumns() const { return m_twoColumns; }

    // The list as shown, for readers and tests.
    QList<HostTile*> tiles() const;
    QStringList headings() const;
    bool showsNoMatches() const;
    MessagePanel* noServersPanel() const;

signals:
    void quickConnectRequested();

private:
    void rebuildList();
    void keepScrollPosition();

    // What the list was last built from.
    struct Shown {
        QList<Host> hosts;
        QString query;
    };

    QPointer<QWidget> m_context;
    QPointer<Workspace> m_workspace;
    QString m_query;
    std::optional<Shown> m_shown;
    bool m_twoColumns = false;
    HomeActionRow* m_actions;
    QBoxLayout* m_columns;
    QWidget* m_sessionsColumn;
    QWidget* m_serversColumn;
    SessionCardList* m_sessions;
    QLineEdit* m_search;
    QWidget* m_list;
    QBoxLayout* m_listLayout;
};

} // namespace mirun::ui
