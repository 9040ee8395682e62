/*
 * Checks how a list of saved hosts and a search query become the sections shown on the hosts page,
 * without any widgets. The static helpers of HostListModel are tested one at a time, for
 * normalizing a query, building the search text, matching, labelling and ordering groups. Whole
 * models are then built to check which headings appear, in what order, and which hosts fall under
 * each. Nearly all of it runs on the one shared list below.
 */
#include "home_fixture.h"
#include "support/qt_printers.h"
#include "ui/home/host_list_model.h"

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::savedHost;

QStringList headings(const HostListModel& model)
{
    QStringList names;
    for (const HostSection& section : model.sections())
        names.append(section.heading);
    return names;
}

QStringList ids(const QList<Host>& hosts)
{
    QStringList names;
    for (const Host& host : hosts)
        names.append(host.id);
    return names;
}

// Tests pick entries by position (0 is "web", 2 is "bare", 3 is "fav"), so add new ones at the end
// and expect to update the id lists and the count of 5. The entries cover a port, an IPv6 address,
// a host with neither label nor group, a favourite inside a group, and two groups that differ only
// in case.
const QList<Host> listedServers{
    savedHost(QStringLiteral("web"), QStringLiteral("Web"), QStringLiteral("deploy@10.0.0.5:2222"),
              QStringLiteral("infra")),
    savedHost(QStringLiteral("db"), QStringLiteral("Database"),
              QStringLiteral("root@db.example.org"), QStringLiteral("Infra"), false,
              QStringLiteral("Production")),
    savedHost(QStringLiteral("bare"), QString(), QStringLiteral("me@bastion.example.org")),
    savedHost(QStringLiteral("fav"), QStringLiteral("Laptop"), QStringLiteral("me@[fe80::1]"),
              QStringLiteral("infra"), true),
    savedHost(QStringLiteral("web2"), QStringLiteral("Web two"), QStringLiteral("deploy@10.0.0.6"),
              QStringLiteral("infra")),
};

TEST(HostListModel, QueryIsKeptTrimmedAndLowerCased)
{
    EXPECT_EQ(HostListModel::normalizedQuery(QStringLiteral("   ")), QString());
    // Only the outer spaces go; the one between the words is part of the query.
    EXPECT_EQ(HostListModel::normalizedQuery(QStringLiteral("  Prod DB ")),
              QStringLiteral("prod db"));
}

TEST(HostListModel, SearchTextJoinsLabelAddressGroupAndEnvironment)
{
    EXPECT_EQ(HostListModel::searchText(listedServers[0]),
              QStringLiteral("web deploy@10.0.0.5:2222 infra development"));
    // This host has no label, so its host name stands in, and its empty group still takes its
    // place in the join, which leaves two spaces in a row.
    EXPECT_EQ(HostListModel::searchText(listedServers[2]),
              QStringLiteral("bastion.example.org me@bastion.example.org  development"));
    EXPECT_EQ(HostListModel::searchText(listedServers[3]),
              QStringLiteral("laptop me@[fe80::1] infra development"));
}

// Each typed text is normalized first, as matches() is given the finished query. "prod" finds "db"
// through its environment "Production", and "infra" finds both spellings of the group, since the
// search ignores case although grouping does not.
TEST(HostListModel, QueriesMatchAnyPartOfTheSearchText)
{
    const struct {
        const char* typed;
        QStringList matching;
    } cases[] = {
        {"   ", {"web", "db", "bare", "fav", "web2"}},
        {"", {"web", "db", "bare", "fav", "web2"}},
        {"prod", {"db"}},
        {"  PROD ", {"db"}},
        {"bastion", {"bare"}},
        {"10.0.0", {"web", "web2"}},
        {":2222", {"web"}},
        {"[fe80", {"fav"}},
        {"infra", {"web", "db", "fav", "web2"}},
        {"nothing here", {}},
    };

    for (const auto& c : cases) {
        const QString query = HostListModel::normalizedQuery(QString::fromUtf8(c.typed));
        QStringList matching;
        for (const Host& server : listedServers) {
            if (HostListModel::matches(server, query))
                matching.append(server.id);
        }
        EXPECT_EQ(matching, c.matching) << c.typed;
    }
}

TEST(HostListModel, AHostWithoutLabelIsShownUnderItsHostName)
{
    // The fallback is the host part alone, without the "me@" of the address.
    EXPECT_EQ(HostListModel::displayLabel(listedServers[2]), QStringLiteral("bastion.example.org"));
    EXPECT_EQ(HostListModel::displayLabel(listedServers[0]), QStringLiteral("Web"));
}

TEST(HostListModel, FavouritesComeFirstThenGroupsInCodeUnitOrderWithUngroupedFirst)
{
    const HostListModel model(listedServers, QString());

    EXPECT_EQ(headings(model),
              (QStringList{QStringLiteral("Favorites"), QStringLiteral("Ungrouped"),
                           QStringLiteral("Infra"), QStringLiteral("infra")}));
    EXPECT_TRUE(model.sections()[0].favorites);
    EXPECT_EQ(ids(model.sections()[0].hosts), QStringList{QStringLiteral("fav")});
    EXPECT_EQ(ids(model.sections()[1].hosts), QStringList{QStringLiteral("bare")});
    EXPECT_EQ(ids(model.sections()[2].hosts), QStringList{QStringLiteral("db")});
    // A favourite is listed only under "Favorites", the rest keep the workspace's order.
    EXPECT_EQ(ids(model.sections()[3].hosts),
              (QStringList{QStringLiteral("web"), QStringLiteral("web2")}));
    // The favourite is counted once: 1 + 1 + 1 + 2 over the four sections.
    EXPECT_EQ(model.matchCount(), 5);
}

// Upper case comes before lower case ("Zeta" before "alpha"), a prefix before the longer name, and
// "ä" after "z". The last row sets a three-byte UTF-8 character against a four-byte one. In UTF-16
// the latter starts with a surrogate, which sorts below units from E000 up, so ordering by code
// point would give the opposite answer.
TEST(HostListModel, GroupOrderIsByCodeUnitNotByLocale)
{
    const struct {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"", "A", true},
        {"A", "", false},
        {"Infra", "infra", true},
        {"Zeta", "alpha", true},
        {"a", "ab", true},
        {"ä", "z", false},
        {"\xef\xbd\x81", "\xf0\x9f\x98\x80", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(HostListModel::groupBefore(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  c.before)
            << c.a << " < " << c.b;
}

// Sections without a matching host are left out, so "Ungrouped" and both groups disappear.
TEST(HostListModel, OnlyFavouritesMatchingShowsOnlyTheirHeading)
{
    const HostListModel model(listedServers, QStringLiteral("laptop"));

    EXPECT_EQ(headings(model), QStringList{QStringLiteral("Favorites")});
    EXPECT_FALSE(model.noMatches());
}

TEST(HostListModel, NoMatchingHostLeavesNoHeadingAtAll)
{
    const HostListModel model(listedServers, QStringLiteral("nothing here"));

    EXPECT_TRUE(model.noMatches());
    EXPECT_TRUE(model.sections().isEmpty());
    EXPECT_EQ(model.matchCount(), 0);
}

TEST(HostListModel, AFavouriteFlagMovesTheHostBetweenFavoritesAndItsGroup)
{
    QList<Host> hosts = listedServers;
    Host web = hosts.takeAt(0);
    web.favorite = true;
    // Put back at the end, so "web" follows "fav" among the favourites and, once unflagged,
    // follows "web2" in its group: list order decides within a section.
    hosts.append(web);

    const HostListModel favoured(hosts, QString());
    web.favorite = false;
    hosts.removeLast();
    hosts.append(web);
    const HostListModel back(hosts, QString());

    EXPECT_EQ(ids(favoured.sections()[0].hosts),
              (QStringList{QStringLiteral("fav"), QStringLiteral("web")}));
    // "infra" is still section 3, because "web2" keeps the group alive.
    EXPECT_EQ(ids(favoured.sections()[3].hosts), QStringList{QStringLiteral("web2")});
    EXPECT_EQ(ids(back.sections()[3].hosts),
              (QStringList{QStringLiteral("web2"), QStringLiteral("web")}));
}

} // namespace
} // namespace mirun::ui
