/*
 * Turns a host list and a query into headed sections: the constructor drops hosts that do not
 * match, parts favourites from the rest, then gathers the rest by group. A favourite stays out of
 * its group's section, so no host is listed twice. The query has to go through normalizedQuery
 * first, because matches looks it up in lower-cased text.
 */
#include "ui/home/host_list_model.h"

#include <algorithm>
#include <string_view>

namespace mirun::ui {

HostListModel::HostListModel(const QList<Host>& hosts, const QString& query)
{
    QList<Host> favorites;
    QList<Host> others;
    for (const Host& host : hosts) {
        if (!matches(host, query))
            continue;
        ++m_matchCount;
        (host.favorite ? favorites : others).append(host);
    }
    if (!favorites.isEmpty())
        m_sections.append({favoritesHeading, true, favorites});

    QList<QString> groups;
    for (const Host& host : std::as_const(others)) {
        if (!groups.contains(host.group))
            groups.append(host.group);
    }
    // Only the groups are sorted; hosts within a section keep the order they came in.
    std::sort(groups.begin(), groups.end(), groupBefore);
    for (const QString& group : std::as_const(groups)) {
        HostSection section{group.isEmpty() ? ungroupedHeading : group, false, {}};
        for (const Host& host : std::as_const(others)) {
            if (host.group == group)
                section.hosts.append(host);
        }
        m_sections.append(section);
    }
}

QString HostListModel::normalizedQuery(const QString& typed)
{
    return typed.trimmed().toLower();
}

QString HostListModel::displayLabel(const Host& host)
{
    return host.name();
}

QString HostListModel::searchText(const Host& host)
{
    // The joining spaces let a query run across neighbouring fields: group "Lab" and environment
    // "EU" can be found with "lab eu".
    return QStringList{displayLabel(host), host.endpoint.display(), host.group, host.environment}
        .join(QLatin1Char(' '))
        .toLower();
}

bool HostListModel::matches(const Host& host, const QString& query)
{
    return query.isEmpty() || searchText(host).contains(query);
}

bool HostListModel::groupBefore(const QString& a, const QString& b)
{
    // Compared as UTF-16 code units, not by locale or code point: the order users were promised.
    const std::u16string_view left(reinterpret_cast<const char16_t*>(a.utf16()), size_t(a.size()));
    const std::u16string_view right(reinterpret_cast<const char16_t*>(b.utf16()), size_t(b.size()));
    return left < right;
}

} // namespace mirun::ui
