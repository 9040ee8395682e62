#include "core/models/endpoint.h"
#include "support/qt_printers.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using mirun::Endpoint;
using mirun::EndpointField;
using mirun::EndpointInputError;

namespace {

QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Test names stay plain ASCII: everything else is written as U+XXXX.
std::string escaped(const char16_t* text)
{
    std::string out;
    for (const char16_t* c = text; *c; ++c) {
        if (*c >= 0x20 && *c < 0x7f) {
            out += static_cast<char>(*c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
            out += code;
        }
    }
    return out;
}

struct Accepted {
    const char16_t* address;
    const char16_t* username;
    const char16_t* port;
    bool savedProfile;
    const char16_t* expectedUsername;
    const char16_t* expectedHost;
    int expectedPort;
};

void PrintTo(const Accepted& c, std::ostream* out)
{
    *out << escaped(c.address) << " | " << escaped(c.username) << " | " << escaped(c.port)
         << (c.savedProfile ? " (saved)" : "");
}

class EndpointAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(EndpointAccepts, GivesUsernameHostAndPort)
{
    const Accepted& c = GetParam();

    const Endpoint endpoint =
        Endpoint::parse(q(c.address), q(c.username), q(c.port), c.savedProfile);

    EXPECT_EQ(endpoint.username(), q(c.expectedUsername));
    EXPECT_EQ(endpoint.host(), q(c.expectedHost));
    EXPECT_EQ(endpoint.port(), c.expectedPort);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndpointAccepts,
    ::testing::Values(
        Accepted{u"root@10.0.0.5", u"", u"", false, u"root", u"10.0.0.5", 22},
        Accepted{u"10.0.0.5:2222", u"deploy", u"", false, u"deploy", u"10.0.0.5", 2222},
        Accepted{u"10.0.0.5:2222", u"deploy", u"2222", false, u"deploy", u"10.0.0.5", 2222},
        Accepted{u"bob@10.0.0.5", u"bob", u"", false, u"bob", u"10.0.0.5", 22},
        Accepted{u"10.0.0.5", u"  alice\t", u" 2200 ", false, u"alice", u"10.0.0.5", 2200},
        // A bare IPv6 address never carries a port.
        Accepted{u"u@fe80::1", u"", u"", false, u"u", u"fe80::1", 22},
        Accepted{u"u@fe80::1:2222", u"", u"", false, u"u", u"fe80::1:2222", 22},
        Accepted{u"u@[fe80::1]:2222", u"", u"", false, u"u", u"fe80::1", 2222},
        Accepted{u"u@[fe80::1%ETH0]", u"", u"", false, u"u", u"fe80::1%eth0", 22},
        Accepted{u"u@[fe80::1%en0.1_a-b]:22", u"", u"", false, u"u", u"fe80::1%en0.1_a-b", 22},
        Accepted{u"u@[FE80::ABCD]", u"", u"", false, u"u", u"fe80::abcd", 22},
        Accepted{u"u@[::ffff:192.0.2.1]", u"", u"", false, u"u", u"::ffff:192.0.2.1", 22},
        Accepted{u"u@::", u"", u"", false, u"u", u"::", 22},
        Accepted{u"u@[1:2:3:4:5:6:7::]", u"", u"", false, u"u", u"1:2:3:4:5:6:7::", 22},
        Accepted{u"u@[1:2:3:4:5:6:7:8]", u"", u"", false, u"u", u"1:2:3:4:5:6:7:8", 22},
        // Dotted quads that are not four parts are host names.
        Accepted{u"u@1.2.3", u"", u"", false, u"u", u"1.2.3", 22},
        Accepted{u"u@1.2.3.4.5", u"", u"", false, u"u", u"1.2.3.4.5", 22},
        Accepted{u"u@010.001.000.255", u"", u"", false, u"u", u"010.001.000.255", 22},
        Accepted{u"u@host:065535", u"", u"", false, u"u", u"host", 65535},
        Accepted{u"u@host", u"", u"065535", false, u"u", u"host", 65535},
        Accepted{u"u@host:22", u"", u"000000000000000022", false, u"u", u"host", 22},
        Accepted{u"u@host:0022", u"", u"22", false, u"u", u"host", 22},
        // The user name keeps its case; the host is lower-cased.
        Accepted{u"Admin@Example.COM", u"", u"", false, u"Admin", u"example.com", 22},
        Accepted{u"a@b@host", u"", u"", false, u"a@b", u"host", 22},
        // ECMAScript white space, including no-break and ideographic spaces, is trimmed.
        Accepted{u"\u00a0\ufeff u@host\u3000\u2028", u"", u"", false, u"u", u"host", 22},
        // U+0085 is not ECMAScript white space, so it stays part of the host.
        Accepted{u"u@host\u0085", u"", u"", false, u"u", u"host\u0085", 22},
        Accepted{u"u@B\u00dcCHER.example", u"", u"", false, u"u", u"b\u00fccher.example", 22},
        Accepted{u"u@\u039f\u0394\u039f\u03a3", u"", u"", false, u"u", u"\u03bf\u03b4\u03bf\u03c2",
                 22},
        Accepted{u"u@\u03a3\u039f.\u0394\u03a3.9", u"", u"", false, u"u",
                 u"\u03c3\u03bf.\u03b4\u03c2.9", 22},
        Accepted{u"u@\u0130x", u"", u"", false, u"u", u"i\u0307x", 22},
        // A saved profile skips the host and user-name character checks only.
        Accepted{u"a b@host", u"", u"", true, u"a b", u"host", 22},
        Accepted{u"u@[not-ipv6]", u"", u"", true, u"u", u"not-ipv6", 22},
        Accepted{u"u@[10.0.0.5]:2022", u"", u"", true, u"u", u"10.0.0.5", 2022},
        Accepted{u"u@300.1.1.1", u"", u"", true, u"u", u"300.1.1.1", 22},
        Accepted{u"u@h#st\u007f", u"", u"", true, u"u", u"h#st\u007f", 22},
        Accepted{u"u:x/y@host", u"", u"", true, u"u:x/y", u"host", 22}));

struct Rejected {
    const char16_t* address;
    const char16_t* username;
    const char16_t* port;
    bool savedProfile;
    const char* message;
    EndpointField field;
};

void PrintTo(const Rejected& c, std::ostream* out)
{
    *out << escaped(c.address) << " | " << escaped(c.username) << " | " << escaped(c.port)
         << (c.savedProfile ? " (saved)" : "");
}

class EndpointRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(EndpointRejects, WithTheMessageOfTheFirstFailingRule)
{
    const Rejected& c = GetParam();

    try {
        const Endpoint endpoint =
            Endpoint::parse(q(c.address), q(c.username), q(c.port), c.savedProfile);
        ADD_FAILURE() << "accepted as " << endpoint.display().toStdString();
    } catch (const EndpointInputError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(error.field(), c.field);
    }
}

constexpr const char* host = "Enter a hostname or IP address.";
constexpr const char* ipv6 = "Enter a valid IPv6 address. Use [address]:port for an inline port.";
constexpr const char* ipv4 = "Enter a valid IPv4 address.";
constexpr const char* noUser = "Enter your SSH username.";
constexpr const char* usersDiffer =
    "The usernames differ. Use the same account or remove it from the address.";
constexpr const char* plainUser = "Enter a username without spaces, slashes or colons.";
constexpr const char* port = "Enter a port from 1 to 65535.";
constexpr const char* portsDiffer = "The two port numbers differ.";

constexpr auto address = EndpointField::address;
constexpr auto username = EndpointField::username;
constexpr auto portField = EndpointField::port;

INSTANTIATE_TEST_SUITE_P(
    Table, EndpointRejects,
    ::testing::Values(Rejected{u"", u"u", u"", false, host, address},
                      Rejected{u" \t ", u"u", u"", false, host, address},
                      Rejected{u"u@", u"", u"", false, host, address},
                      Rejected{u"u@host/x", u"", u"", false, host, address},
                      Rejected{u"u@ho st", u"", u"", false, host, address},
                      Rejected{u"u@ho\u00a0st", u"", u"", false, host, address},
                      Rejected{u"u@ho\u2003st", u"", u"", false, host, address},
                      Rejected{u"u@ho\u0001st", u"", u"", false, host, address},
                      Rejected{u"u@[]", u"", u"", false, host, address},
                      Rejected{u"u@[fe80::1]x", u"", u"", false, host, address},
                      Rejected{u"u@[fe80::1]:22:33", u"", u"", false, host, address},
                      Rejected{u"u@[fe80::1\u00a0]", u"", u"", false, host, address},
                      Rejected{u"u@h[x]", u"", u"", false, host, address},
                      Rejected{u"u@[fe80::1]x", u"", u"", true, host, address},
                      Rejected{u"u@host\\x", u"", u"", false, host, address},
                      Rejected{u"u@host?x", u"", u"", false, host, address},
                      Rejected{u"u@host#x", u"", u"", false, host, address},
                      Rejected{u"u@host\u007f", u"", u"", false, host, address},
                      Rejected{u"u@[fe80::1%]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[fe80::1%et h0]", u"", u"", false, host, address},
                      Rejected{u"u@[fe80::1%eth/0]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[10.0.0.5]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[fe80::1\u0001]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[fe80::12345]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[1:2:3:4:5:6:7:8::]", u"", u"", false, ipv6, address},
                      Rejected{u"u@1:2:3:4:5:6:7", u"", u"", false, ipv6, address},
                      Rejected{u"u@1::2::3", u"", u"", false, ipv6, address},
                      Rejected{u"u@[::ffff:1.2.3.256]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[::ffff:01.2.3.4]", u"", u"", false, ipv6, address},
                      Rejected{u"u@[1.2.3.4::]", u"", u"", false, ipv6, address},
                      Rejected{u"u@fe80::g", u"", u"", false, ipv6, address},
                      Rejected{u"u@300.1.1.1", u"", u"", false, ipv4, address},
                      Rejected{u"u@1.2.3.0255", u"", u"", false, ipv4, address},
                      // The host is checked before the user name.
                      Rejected{u"300.1.1.1", u"", u"", false, ipv4, address},
                      Rejected{u"10.0.0.5", u"", u"", false, noUser, username},
                      Rejected{u"10.0.0.5", u" \u00a0 ", u"", false, noUser, username},
                      Rejected{u"@10.0.0.5", u"", u"", false, noUser, username},
                      Rejected{u"host", u"", u"", true, noUser, username},
                      Rejected{u"bob@10.0.0.5", u"alice", u"", false, usersDiffer, username},
                      Rejected{u"Bob@10.0.0.5", u"bob", u"", false, usersDiffer, username},
                      // An "@" with nothing before it still states a (different) user name.
                      Rejected{u"@10.0.0.5", u"bob", u"", false, usersDiffer, username},
                      Rejected{u"bob@h:0", u"alice", u"", false, usersDiffer, username},
                      Rejected{u"a b@host", u"", u"", false, plainUser, username},
                      Rejected{u"a/b@host", u"", u"", false, plainUser, username},
                      Rejected{u"a:b@host", u"", u"", false, plainUser, username},
                      Rejected{u"a\u00a0b@host", u"", u"", false, plainUser, username},
                      Rejected{u"a\u007fb@host", u"", u"", false, plainUser, username},
                      Rejected{u"host", u"a b", u"", false, plainUser, username},
                      Rejected{u"a b@host", u"", u"0", true, port, portField},
                      Rejected{u"u@host:", u"", u"", false, port, portField},
                      Rejected{u"u@host", u"", u"0", false, port, portField},
                      Rejected{u"u@host", u"", u"65536", false, port, portField},
                      Rejected{u"u@host", u"", u"+22", false, port, portField},
                      Rejected{u"u@host", u"", u"-1", false, port, portField},
                      Rejected{u"u@host", u"", u"2 2", false, port, portField},
                      Rejected{u"u@host", u"", u"22a", false, port, portField},
                      Rejected{u"u@host", u"", u"\u0662\u0662", false, port, portField},
                      Rejected{u"u@host", u"", u"99999999999999999999999", false, port, portField},
                      Rejected{u"u@host:0x16", u"", u"", false, port, portField},
                      Rejected{u"u@host:abc", u"", u"22", false, port, portField},
                      Rejected{u"u@host:", u"", u"22", false, port, portField},
                      Rejected{u"u@host:0", u"", u"22", false, port, portField},
                      Rejected{u"u@host:22", u"", u"x", false, port, portField},
                      Rejected{u"10.0.0.5:2222", u"deploy", u"2200", false, portsDiffer, portField},
                      Rejected{u"u@[::1]:22", u"", u"2222", true, portsDiffer, portField}));

TEST(Endpoint, DerivedTexts)
{
    struct Case {
        Endpoint endpoint;
        const char* display;
        const char* authority;
        const char* trustId;
    };
    const Case cases[] = {
        {Endpoint("root", "10.0.0.5", 22), "root@10.0.0.5", "10.0.0.5:22", R"(["10.0.0.5",22])"},
        {Endpoint("deploy", "10.0.0.5", 2222), "deploy@10.0.0.5:2222", "10.0.0.5:2222",
         R"(["10.0.0.5",2222])"},
        {Endpoint("admin", "fe80::1%eth0", 22), "admin@[fe80::1%eth0]", "[fe80::1%eth0]:22",
         R"(["fe80::1%eth0",22])"},
        {Endpoint("a@b", "::1", 65535), "a@b@[::1]:65535", "[::1]:65535", R"(["::1",65535])"},
        {Endpoint("u", "a\"b\\c", 1), "u@a\"b\\c:1", "a\"b\\c:1", R"(["a\"b\\c",1])"},
        {Endpoint("u",
                  "b\xc3\xbc"
                  "cher",
                  22),
         "u@b\xc3\xbc"
         "cher",
         "b\xc3\xbc"
         "cher:22",
         "[\"b\xc3\xbc"
         "cher\",22]"},
    };

    for (const Case& c : cases) {
        EXPECT_EQ(c.endpoint.display(), QString::fromUtf8(c.display));
        EXPECT_EQ(c.endpoint.authority(), QString::fromUtf8(c.authority));
        EXPECT_EQ(c.endpoint.trustId(), QString::fromUtf8(c.trustId));
    }
}

TEST(Endpoint, PasswordIdIsBase64UrlOfUserTrustIdAndFingerprint)
{
    const Endpoint endpoint("root", "10.0.0.5", 22);
    const QString fingerprint = QStringLiteral("SHA256:") + QString(43, u'A');

    const QString id = endpoint.passwordId(fingerprint);

    // Base64url of ["root","[\"10.0.0.5\",22]","SHA256:AAA...A"], with padding.
    EXPECT_EQ(
        id, QStringLiteral("password.WyJyb290IiwiW1wiMTAuMC4wLjVcIiwyMl0iLCJTSEEyNTY6QUFBQUFBQUFBQ"
                           "UFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQSJd"));
    const QByteArray decoded =
        QByteArray::fromBase64(id.mid(9).toLatin1(), QByteArray::Base64UrlEncoding);
    EXPECT_EQ(decoded, QByteArray(R"(["root","[\"10.0.0.5\",22]","SHA256:)") + QByteArray(43, 'A') +
                           QByteArray(R"("])"));
}

TEST(Endpoint, PasswordIdDependsOnUserServerAndFingerprint)
{
    const QString fingerprint = QStringLiteral("SHA256:") + QString(43, u'A');
    const QString other = QStringLiteral("SHA256:") + QString(43, u'B');
    const QString base = Endpoint("root", "host", 22).passwordId(fingerprint);

    EXPECT_NE(base, Endpoint("Root", "host", 22).passwordId(fingerprint));
    EXPECT_NE(base, Endpoint("root", "host", 2222).passwordId(fingerprint));
    EXPECT_NE(base, Endpoint("root", "host2", 22).passwordId(fingerprint));
    EXPECT_NE(base, Endpoint("root", "host", 22).passwordId(other));
    // Padding is kept: the encoded length is a multiple of four.
    EXPECT_EQ((base.size() - 9) % 4, 0);
}

TEST(Endpoint, DisplayTextParsesBackAsSavedProfile)
{
    const Endpoint endpoints[] = {
        Endpoint("root", "10.0.0.5", 22),
        Endpoint("deploy", "fe80::1%eth0", 2222),
        Endpoint("a b@c", "host", 22),
        Endpoint("u", "::", 22),
        // Hosts only a saved document could hold keep their brackets so they read back.
        Endpoint("u", "a/b", 22),
        Endpoint("u", "x\x01y", 80),
    };

    for (const Endpoint& endpoint : endpoints)
        EXPECT_EQ(Endpoint::parse(endpoint.display(), {}, {}, true), endpoint)
            << endpoint.display().toStdString();
}

TEST(Endpoint, InputErrorIsAFailure)
{
    const EndpointInputError error(QStringLiteral("text"), EndpointField::port);

    const mirun::Failure& failure = error;

    EXPECT_EQ(failure.message(), QStringLiteral("text"));
    EXPECT_EQ(error.field(), EndpointField::port);
}

} // namespace
