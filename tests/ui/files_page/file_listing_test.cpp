// The files page's plain rules: entry kinds, listing order, POSIX paths, sizes, rates and the
// time left.

#include "support/qt_printers.h"
#include "ui/files_page/file_listing.h"
#include "ui/files_page/transfer_rate.h"

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

// Compares the files page's pure functions with tables of inputs and expected results, and feeds
// the rate meter timed byte counts to see what speed it reports. The listing tests build entries
// from just a name, a mode and a size, pass them through the sorting and reduce the result to
// names, so a failure prints as a plain list. The meter test is the one where order matters: its
// samples build on each other, and each check depends on those before it. No session or server is
// involved.
SftpEntry entry(const QString& name, std::optional<quint32> permissions, quint64 size = 0)
{
    SftpEntry made;
    made.name = name;
    made.attributes.permissions = permissions;
    made.attributes.size = size;
    return made;
}

// The top four bits of a POSIX mode hold the file type and the low octal digits the permissions.
// Both are set here so that the tests show the type being picked out of a full mode.
constexpr quint32 folderMode = 0x4000 | 0755;
constexpr quint32 fileMode = 0x8000 | 0644;
constexpr quint32 linkMode = 0xA000 | 0777;

QStringList names(const QList<SftpEntry>& entries)
{
    QStringList result;
    for (const SftpEntry& one : entries)
        result.append(one.name);
    return result;
}

TEST(FileListing, KindsComeFromTheFileTypeBits)
{
    struct Case {
        std::optional<quint32> permissions;
        EntryKind kind;
    };
    // Types that are neither folder nor link, here a block device (0x6000) and a FIFO (0x1000),
    // count as files. So does an entry without permissions, where the type is unknown.
    for (const Case& test :
         {Case{folderMode, EntryKind::folder}, Case{linkMode, EntryKind::link},
          Case{fileMode, EntryKind::file}, Case{0x6000 | 0660, EntryKind::file},
          Case{0x1000 | 0600, EntryKind::file}, Case{std::nullopt, EntryKind::file}}) {
        SftpAttributes attributes;
        attributes.permissions = test.permissions;
        EXPECT_EQ(entryKind(attributes), test.kind) << test.permissions.value_or(0);
    }
}

TEST(FileListing, FoldersComeFirstThenNamesIgnoringCaseInCodeUnitOrder)
{
    struct Case {
        QList<SftpEntry> listing;
        QStringList order;
    };
    // In the first case "." and ".." are dropped, the folder leads, and ".hidden" (0x2E) precedes
    // "a.txt" (0x61) and "B", which compares as "b" (0x62). An entry without permissions sorts as
    // a file.
    const QList<Case> cases{
        {{entry("a.txt", fileMode), entry("B", fileMode), entry("c", folderMode),
          entry(".hidden", fileMode), entry(".", folderMode), entry("..", folderMode)},
         {"c", ".hidden", "a.txt", "B"}},
        // A link to a folder is a link: it sorts with the files.
        {{entry("zeta", folderMode), entry("docs", linkMode), entry("Alpha", folderMode),
          entry("b", std::nullopt)},
         {"Alpha", "zeta", "b", "docs"}},
        // Code units, not the locale: "_" (0x5F) after digits and before letters lower-cased.
        {{entry("b", fileMode), entry("_x", fileMode), entry("1", fileMode), entry("é", fileMode),
          entry("Z", fileMode)},
         {"1", "_x", "b", "Z", "é"}},
        {{entry(".", folderMode), entry("..", folderMode)}, {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(names(sortedEntries(test.listing)), test.order)
            << test.order.join(' ').toStdString();
}

TEST(FileListing, PosixPathsJoinAndClimb)
{
    struct Join {
        QString folder, name, path;
    };
    // A slash is added only when the folder is not empty and does not already end in one. An empty
    // folder must give "x", because "/x" would turn a relative path into an absolute one.
    for (const Join& test : {Join{"/", "etc", "/etc"}, Join{"/home/ann", "a b", "/home/ann/a b"},
                             Join{"/home/ann/", "x", "/home/ann/x"}, Join{"", "x", "x"}})
        EXPECT_EQ(joinRemotePath(test.folder, test.name), test.path);

    struct Parent {
        QString path, parent;
    };
    // The root is its own parent, so climbing stops there. Trailing slashes and the run before the
    // last name are ignored, while doubled slashes further left stay as they are.
    for (const Parent& test :
         {Parent{"/", "/"}, Parent{"/home", "/"}, Parent{"/home/ann", "/home"},
          Parent{"/home/ann/", "/home"}, Parent{"//srv//data", "//srv"}, Parent{"rel", "."}})
        EXPECT_EQ(parentRemotePath(test.path), test.parent) << test.path.toStdString();
}

TEST(FileListing, SizesUseBytesThenKilobytesThenMegabytes)
{
    struct Case {
        qint64 bytes;
        QString text;
    };
    // The unit is picked from the byte count before rounding: 1048575 is still below a megabyte,
    // and 1048575 / 1024 = 1023.999 prints as "1024.0 KB". Megabytes are the largest unit, so 5 GB
    // reads "5120.0 MB".
    for (const Case& test :
         {Case{0, "0 B"}, Case{1023, "1023 B"}, Case{1024, "1.0 KB"}, Case{1536, "1.5 KB"},
          Case{1048575, "1024.0 KB"}, Case{1048576, "1.0 MB"}, Case{10485760, "10.0 MB"},
          Case{5368709120, "5120.0 MB"}})
        EXPECT_EQ(fileSize(test.bytes), test.text) << test.bytes;
}

TEST(FileListing, RateTextShowsTheRateAndTheTimeLeft)
{
    struct Case {
        std::optional<double> rate;
        qint64 done, total;
        QString text;
    };
    const double mb = 1024.0 * 1024.0;
    // Time left is the remaining bytes divided by the rate. The cast cuts 481086668.8 bytes to a
    // whole number, so the first quotient is a hair under 37 and must not be truncated to 36. A
    // total of 0 means unknown and drops the time, and no rate or a rate of 0 gives no text.
    for (const Case& test : {
             Case{12.4 * mb, 0, qint64(12.4 * mb * 37), "12.4 MB/s · 0:37 left"},
             Case{1.0 * mb, 0, qint64(mb * 3725), "1.0 MB/s · 1:02:05 left"},
             Case{2048, 0, 0, "2.0 KB/s"},
             Case{500, 100, 100, "500 B/s · 0:00 left"},
             Case{std::nullopt, 0, 100, ""},
             Case{0.0, 0, 100, ""},
         })
        EXPECT_EQ(transferRateText(test.rate, test.done, test.total), test.text)
            << test.text.toStdString();
}

TEST(TransferRate, AveragesOverTheLastSecondsAndWaitsForHalfASecond)
{
    TransferRate rate;
    rate.sample(0, 0);
    rate.sample(400, 400'000);
    EXPECT_FALSE(rate.bytesPerSecond());

    // The samples now span 1000 ms, past the half second needed, and 1,000,000 bytes over that
    // second give the rate.
    rate.sample(1000, 1'000'000);
    ASSERT_TRUE(rate.bytesPerSecond());
    EXPECT_DOUBLE_EQ(*rate.bytesPerSecond(), 1'000'000.0);

    // Twice as fast from second 1 on: after the window has passed, only the new speed counts.
    for (qint64 at = 1500; at <= 6000; at += 500)
        rate.sample(at, 1'000'000 + (at - 1000) * 2000);
    // The last count is 1,000,000 + 5000 * 2000 = 11,000,000 at 6000 ms. Averaged from the start
    // that would be about 1.83 million per second, so an exact 2 million shows that the samples
    // before second 1 were dropped.
    ASSERT_TRUE(rate.bytesPerSecond());
    EXPECT_DOUBLE_EQ(*rate.bytesPerSecond(), 2'000'000.0);

    // A count that goes back starts again.
    rate.sample(6100, 10);
    EXPECT_FALSE(rate.bytesPerSecond());
}

} // namespace
} // namespace mirun::ui
