#pragma once

// What the home screen's "Saved servers" list shows for a search: the matching hosts in the
// workspace's order, favourites first under one heading, then one section per group. Pure
// rules on the host list and the query, kept apart from the widgets that draw them.

#include "core/models/host.h"

#include <QList>
#include <QString>

namespace mirun::ui {

struct HostSection {
    // "Favorites", the group's name, or "Ungrouped" for the empty group.
    QString heading;
    bool favorites = false;
    QList<Host> hosts;

    bool operator==(const HostSection&) const = default;
};

class HostListModel {
public:
    static inline const QString favoritesHeading = QStringLiteral("Favorites");
    static inline const QString ungroupedHeading = QStringLiteral("Ungrouped");

    // Groups the hosts that match `query` (already normalised with normalizedQuery).
    HostListModel(const QList<Host>& hosts, const QString& query);

    const QList<HostSection>& sections() const { return m_sections; }
    // True when no host matches; the list then says "No matches." instead of any heading.
    bool noMatches() const { return m_sections.isEmpty(); }
    int matchCount() const { return m_matchCount; }

    // The search text as it is kept: trimmed and lower-cased.
    static QString normalizedQuery(const QString& typed);
    // The label shown for a host: its label, or its endpoint's host when the label is empty.
    static QString displayLabel(const Host& host);
    // The label, the endpoint's display form, the group and the environment, lower-cased.
    static QString searchText(const Host& host);
    static bool matches(const Host& host, const QString& query);
    // Plain UTF-16 code-unit order (upper case before lower case); the empty group first.
    static bool groupBefore(const QString& a, const QString& b);

private:
    QList<HostSection> m_sections;
    int m_matchCount = 0;
};

} // namespace mirun::ui
