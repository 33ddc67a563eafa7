/*
 * Integration tests that start the backend binary through BackendProcess and talk to it over HTTP.
 * They cover the REST catalogue of skins, its filters and errors, key checks, code redemption,
 * frame storage, request logging, the admin commands, and starting on an inherited socket. The
 * fixture shares one backend per suite, created in SetUpTestSuite with a redeem failure limit of
 * 1000 so that the suite's many failed redemptions are not limited. Tests that need fresh state or
 * other options start their own BackendProcess. The helpers build URLs from backend->url() and
 * send the anon key both as apikey and as a Bearer token.
 */
#include "BackendProcess.h"
#include "HttpClient.h"
#include "QtPrinters.h"
#include "RedeemContract.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The backend pointer is static, so codes added or redeemed by one test stay visible to later
// tests of the same suite.
class BackendHttpTest : public testing::Test {
protected:
    // The shared backend gets a failure limit of 1000; the rate-limit test starts its own backend
    // with the contract's limit instead.
    static void SetUpTestSuite() { backend = new BackendProcess({QStringLiteral("--redeem-failure-limit"), QStringLiteral("1000")}); }
    static void TearDownTestSuite()
    {
        // Frees the suite's backend once every test has run, and resets the pointer so the next
        // suite begins from nullptr.
        delete backend;
        backend = nullptr;
    }

    // RestNeedsAValidKey shows that a bad Authorization header is refused even when apikey is
    // good, so both headers are sent.
    HttpClient::Headers keys() const { return {{"apikey", backend->anonKey()}, {"Authorization", "Bearer " + backend->anonKey()}}; }
    // The query is appended after /rest/v1/ as given, so callers write their own percent escapes,
    // as the filter tests do.
    HttpClient::Reply rest(const QString& query, const HttpClient::Headers& headers)
    {
        return http.get(QUrl(backend->url() + QStringLiteral("/rest/v1/") + query), headers);
    }
    // On another status the failure prints the body; an error body is an object, so array() then
    // returns an empty array and the caller's checks fail too.
    QJsonArray rows(const QString& query)
    {
        const HttpClient::Reply reply = rest(query, keys());
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return QJsonDocument::fromJson(reply.body).array();
    }
    // Posts the raw body to the redeem function with no key headers.
    HttpClient::Reply redeem(const QByteArray& body) { return http.post(QUrl(backend->url() + "/functions/v1/redeem-bonk-code"), body); }
    // The admin command prints the new code followed by a newline, which trimmed() removes.
    QString unusedCode(int tier) { return QString::fromUtf8(backend->admin({"codes", "add", "--tier", QString::number(tier)}).trimmed()); }

    static BackendProcess* backend;
    HttpClient http;
};

BackendProcess* BackendHttpTest::backend = nullptr;

}

// Every active row must have exactly eleven members, with the text ones as strings and frame URLs
// inside this backend's public storage. A row counts towards its rarity unless lootbox_eligible is
// false; a missing member also counts, because toBool(true) defaults to true.
TEST_F(BackendHttpTest, CatalogueHasEveryRarityAndTheElevenMembers)
{
    // Stops at once and shows the backend's own output if it is not running.
    ASSERT_TRUE(backend->isRunning()) << backend->output().toStdString();
    const QJsonArray active = rows(QStringLiteral("skins?is_active=eq.true&select=*"));
    QMap<QString, int> rarities;
    for (const QJsonValue& value : active) {
        const QJsonObject row = value.toObject();
        EXPECT_EQ(row.size(), 11);
        EXPECT_TRUE(row.value("is_active").toBool());
        for (const char* member :
            {"id", "name", "display_name", "rarity", "idle_url", "tap_left_url", "tap_right_url", "tap_both_url", "created_at"})
            EXPECT_TRUE(row.value(member).isString()) << member;
        EXPECT_TRUE(row.value("idle_url").toString().startsWith(backend->url() + "/storage/v1/object/public/skins/"));
        if (row.value("lootbox_eligible").toBool(true))
            ++rarities[row.value("rarity").toString()];
    }
    EXPECT_GE(active.size(), 19);
    EXPECT_GT(rarities["common"], rarities["mythic"]);
    for (const char* rarity : {"common", "uncommon", "rare", "legendary", "mythic"})
        EXPECT_GE(rarities[rarity], 1) << rarity;
    EXPECT_EQ(rows(QStringLiteral("skins?is_active=eq.false&select=*")).size(), 2);
}

// Several filters in one query must all hold, an unknown id gives an empty array rather than an
// error, and select narrows each row to the named members.
TEST_F(BackendHttpTest, FiltersCombineAndBindTheirValues)
{
    const QJsonArray tier = rows(QStringLiteral("skins?id=eq.Bonk_tier_2&select=*"));
    ASSERT_EQ(tier.size(), 1);
    EXPECT_FALSE(tier[0].toObject().value("lootbox_eligible").toBool(true));
    EXPECT_EQ(rows(QStringLiteral("skins?rarity=eq.mythic&lootbox_eligible=eq.false&select=*")).size(), 1);
    EXPECT_TRUE(rows(QStringLiteral("skins?id=eq.no-such-id&select=*")).isEmpty());
    // Text that would change an SQL statement is only ever a value.
    EXPECT_TRUE(rows(QStringLiteral("skins?name=eq.x%27%20OR%20%271%27%3D%271&select=*")).isEmpty());
    // The escaped & and = stay inside the id value rather than starting a second filter, so the
    // value matches no id.
    EXPECT_TRUE(rows(QStringLiteral("skins?id=eq.Bonk_tier_1%26is_active%3Deq.false&select=*")).isEmpty());
    const QJsonArray picked = rows(QStringLiteral("skins?id=eq.Bonk_tier_1&select=id,rarity"));
    ASSERT_EQ(picked.size(), 1);
    // QJsonObject keys come back sorted, so the expected list is id then rarity whatever order the
    // server wrote them in.
    EXPECT_EQ(picked[0].toObject().keys(), (QStringList{"id", "rarity"}));
    EXPECT_EQ(rest(QStringLiteral("skins?select=*"), keys()).contentType, "application/json; charset=utf-8");
}

// Starts its own backend because it writes to that backend's database file. The first two reads
// must agree. Then another process, this test through sqlite3, renames the skin, and the next read
// must show the new name rather than the kept answer.
TEST(BackendCatalogue, AnAnswerKeptForItsQueryGivesWayToAChangeByAnotherProcess)
{
    BackendProcess backend;
    HttpClient http;
    const auto displayName = [&] {
        const HttpClient::Reply reply
            = http.get(QUrl(backend.url() + "/rest/v1/skins?id=eq.Bonk_tier_1&select=display_name"), {{"apikey", backend.anonKey()}});
        EXPECT_EQ(reply.status, 200);
        return QJsonDocument::fromJson(reply.body).array().at(0).toObject().value("display_name").toString();
    };
    const QString before = displayName();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(displayName(), before); // the second answer is the kept one

    // Opens the SQLite file while the server is running, so the update bypasses the HTTP layer
    // completely.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(backend.dataDir() + "/backend.sqlite3").constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE skins SET display_name = 'Renamed' WHERE id = 'Bonk_tier_1'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(displayName(), "Renamed");
}

// One REST failure. name becomes the test suffix, query goes after /rest/v1/, and status and code
// are the expected HTTP status and error code.
struct RestErrorCase {
    const char* name;
    const char* query;
    int status;
    const char* code;
};

// Inherits SetUpTestSuite, so this suite creates and frees its own shared backend through the same
// static pointer.
class RestErrorTest : public BackendHttpTest, public testing::WithParamInterface<RestErrorCase> { };

TEST_P(RestErrorTest, AnswersWithAPostgrestError)
{
    const HttpClient::Reply reply = rest(QString::fromUtf8(GetParam().query), keys());
    EXPECT_EQ(reply.status, GetParam().status);
    const QJsonObject error = QJsonDocument::fromJson(reply.body).object();
    EXPECT_EQ(error.value("code").toString(), GetParam().code);
    // Whatever their values, every error body must also carry message, details and hint.
    for (const char* member : {"code", "message", "details", "hint"})
        EXPECT_TRUE(error.contains(member)) << member;
}

// The name lambda gives suffixes such as unknownTable, so each failing case is reported by name.
INSTANTIATE_TEST_SUITE_P(Cases, RestErrorTest,
    testing::Values(RestErrorCase{"unknownTable", "players?select=*", 404, "PGRST205"},
        RestErrorCase{"unknownColumn", "skins?colour=eq.red", 400, "42703"},
        RestErrorCase{"unknownSelectedColumn", "skins?select=id,colour", 400, "42703"},
        RestErrorCase{"unknownOperator", "skins?rarity=like.m*", 400, "PGRST100"},
        RestErrorCase{"notABoolean", "skins?is_active=eq.yes", 400, "22P02"}),
    [](const auto& info) { return std::string(info.param.name); });

// forged keeps the anon key except its last four characters, which become AAAA. Each header set
// must get 401 with PGRST301: no key, a value that is not a JWT, the forged key, a good apikey
// with a forged Bearer, and a good apikey with Basic.
TEST_F(BackendHttpTest, RestNeedsAValidKey)
{
    const QByteArray forged = backend->anonKey().left(backend->anonKey().size() - 4) + "AAAA";
    const HttpClient::Headers cases[] = {
        {},
        {{"apikey", "not-a-jwt"}},
        {{"apikey", forged}},
        {{"apikey", backend->anonKey()}, {"Authorization", "Bearer " + forged}},
        {{"apikey", backend->anonKey()}, {"Authorization", "Basic abc"}},
    };
    for (const HttpClient::Headers& headers : cases) {
        const HttpClient::Reply reply = rest(QStringLiteral("skins?select=*"), headers);
        EXPECT_EQ(reply.status, 401) << reply.body.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(reply.body).object().value("code").toString(), "PGRST301");
    }
    // A good apikey alone, with no Authorization header, is accepted.
    EXPECT_EQ(rest(QStringLiteral("skins?select=*"), {{"apikey", backend->anonKey()}}).status, 200);
}

// playCases runs the shared redeem cases and calls back for a fresh code of a tier whenever a case
// needs one. Afterwards the admin listing must show the first code handed out as redeemed at tier
// 2, with two spaces between fields.
TEST_F(BackendHttpTest, RedeemAnswersEachCaseOfTheContract)
{
    QStringList added;
    RedeemContract::playCases(QUrl(backend->url() + "/functions/v1/redeem-bonk-code"), [&](int tier) {
        added.append(unusedCode(tier));
        return added.last();
    });
    EXPECT_TRUE(backend->admin({"codes", "list"}).contains(added.first().toUtf8() + "  tier 2  redeemed"));
}

// Twelve identical bodies for one fresh tier-3 code go out through postAll. Exactly one reply may
// carry success true, and no other may.
TEST_F(BackendHttpTest, ACodeRedeemedByManyAtOnceSucceedsOnce)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"code", unusedCode(3)}}).toJson();
    const QList<HttpClient::Reply> replies
        = http.postAll(QUrl(backend->url() + "/functions/v1/redeem-bonk-code"), QList<QByteArray>(12, body));
    int successes = 0;
    for (const HttpClient::Reply& reply : replies)
        successes += QJsonDocument::fromJson(reply.body).object().value("success").toBool() ? 1 : 0;
    EXPECT_EQ(successes, 1);
}

// A frame must come back as a 32 by 32 PNG. Every other path must get 404 without the first ten
// characters of the anon key in its body: an unknown file, escaped parent segments, another
// bucket, and an unknown skin.
TEST_F(BackendHttpTest, FramesArePngsAndNothingElseIsReachable)
{
    const HttpClient::Reply frame = http.get(QUrl(backend->url() + "/storage/v1/object/public/skins/Bonk_tier_1/tap_both.png"));
    EXPECT_EQ(frame.status, 200);
    EXPECT_EQ(frame.contentType, "image/png");
    const QImage image = QImage::fromData(frame.body, "PNG");
    EXPECT_EQ(image.size(), QSize(32, 32));

    for (const char* path :
        {"/storage/v1/object/public/skins/Bonk_tier_1/secret.png", "/storage/v1/object/public/skins/..%2F..%2Fjwt-secret/idle.png",
            "/storage/v1/object/public/skins/%2E%2E/idle.png", "/storage/v1/object/public/other/Bonk_tier_1/idle.png",
            "/storage/v1/object/public/skins/Bonk_tier_1/..%2F..%2F..%2Fjwt-secret",
            "/storage/v1/object/public/skins/no-such-skin/idle.png"}) {
        const HttpClient::Reply reply = http.get(QUrl(backend->url() + QLatin1String(path), QUrl::TolerantMode));
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_FALSE(reply.body.contains(backend->anonKey().left(10))) << path;
    }
}

// After one REST call the log must hold a line with method, path without query, and status. It
// must never contain the anon key that was sent in both headers.
TEST_F(BackendHttpTest, LogsOneLinePerRequestWithoutSecrets)
{
    rest(QStringLiteral("skins?id=eq.Bonk_tier_1&select=*"), keys());
    const QByteArray log = backend->output();
    EXPECT_TRUE(log.contains("GET /rest/v1/skins 200"));
    EXPECT_FALSE(log.contains(backend->anonKey()));
}

// Starts its own backend with the failure limit read from the contract table's rateLimit.limit,
// leaving the shared 1000-limit backend untouched.
TEST(BackendRateLimit, FailedRedemptionsAreLimitedPerClient)
{
    BackendProcess backend({QStringLiteral("--redeem-failure-limit"),
        QString::number(RedeemContract::table().value("rateLimit").toObject().value("limit").toInt())});
    // Once the guesses are used up even a good code waits: guessing cannot continue.
    RedeemContract::playRateLimit(QUrl(backend.url() + "/functions/v1/redeem-bonk-code"), [&](int tier) {
        return QString::fromUtf8(backend.admin({"codes", "add", "--tier", QString::number(tier)}).trimmed());
    });
}

// Starts its own backend, so unused codes are exactly the four added here plus the demo ones. The
// four must be distinct and match the pattern, whose characters are A to Z and 2 to 9. add without
// --tier prints nothing.
TEST(BackendAdmin, CommandsManageCodesAndListSkins)
{
    BackendProcess backend;
    const QByteArray added = backend.admin({"codes", "add", "--tier", "3", "--count", "4"});
    const QList<QByteArray> codes = added.trimmed().split('\n');
    ASSERT_EQ(codes.size(), 4);
    QSet<QByteArray> distinct(codes.begin(), codes.end());
    EXPECT_EQ(distinct.size(), 4);
    for (const QByteArray& code : codes)
        EXPECT_TRUE(QRegularExpression("^FLUMB-[A-Z2-9]{4}-[A-Z2-9]{4}$").match(QString::fromUtf8(code)).hasMatch()) << code.toStdString();
    EXPECT_EQ(backend.admin({"codes", "list"}).count("unused"), 3 + 4); // three demo codes from the first start
    EXPECT_TRUE(backend.admin({"skins", "list"}).contains("Bonk_tier_3"));
    EXPECT_TRUE(backend.admin({"codes", "add"}).isEmpty()); // no tier: refused
    QFileInfo secret(backend.dataDir() + "/jwt-secret");
    // The mask keeps only the group and other read and write bits; an empty Permissions means none
    // of them is set on jwt-secret.
    EXPECT_EQ(secret.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
}

// Hands the backend an already listening TCP socket through --listen-fd and expects the first
// request to get 200. Then it checks that unsuitable descriptors are refused.
TEST(BackendStart, ServesOnAnInheritedSocketWithoutRefusingWhatCameBeforeIt)
{
    QTemporaryDir data;
    QProcess keyCommand;
    keyCommand.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", data.path(), "anon-key"});
    ASSERT_TRUE(keyCommand.waitForFinished(10000));
    // Only the last line of anon-key's output is taken as the key, so any earlier lines are
    // ignored.
    const QByteArray key = keyCommand.readAllStandardOutput().trimmed().split('\n').last();

    // SOCK_CLOEXEC keeps the socket out of children by default; only the backend's child process
    // modifier clears the flag.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so bind lets the kernel pick a port, which getsockname reads
    // back for the URL.
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    // listen happens before the backend starts, so early connections wait in the backlog of 16
    // until the server accepts them instead of being refused.
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/rest/v1/skins?select=id&id=eq.cat").arg(ntohs(address.sin_port)));

    QProcess backend;
    backend.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child between fork and exec. Clearing FD_CLOEXEC keeps the descriptor open
    // across exec, so the number given to --listen-fd is valid in the backend.
    backend.setChildProcessModifier([listener] { ::fcntl(listener, F_SETFD, 0); });
    backend.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", data.path(), "--listen-fd", QString::number(listener)});
    ASSERT_TRUE(backend.waitForStarted());
    ::close(listener);
    // Asked at once, before the backend can have listened: answered, not refused.
    HttpClient http;
    // Only the status of this request is checked, and both key headers are sent as REST requires.
    EXPECT_EQ(http.get(url, {{"apikey", key}, {"Authorization", "Bearer " + key}}).status, 200);
    backend.terminate();
    backend.waitForFinished();

    // Anything but an inherited TCP socket that listens is refused with a reason, before anything
    // is made on disk: a pipe, nothing, not a number, a local (Unix) socket that listens.
    const int local = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The Unix socket file is placed in the temporary data directory; the zero-initialised
    // sun_path supplies the terminating zero after the copied name.
    sockaddr_un path{};
    path.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(data.filePath("local.sock"));
    std::memcpy(path.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(local, reinterpret_cast<sockaddr*>(&path), sizeof path), 0);
    ASSERT_EQ(::listen(local, 1), 0);
    // Each descriptor is tried in its own process with a data directory that must not exist
    // afterwards. Each process must exit non-zero and name --listen-fd in its error output.
    for (const QString& descriptor : {QStringLiteral("1"), QStringLiteral("999"), QStringLiteral("x"), QString::number(local)}) {
        QProcess refused;
        // Clears close-on-exec for the Unix socket in every child, so that case reaches the
        // backend as an open descriptor that is listening.
        refused.setChildProcessModifier([local] { ::fcntl(local, F_SETFD, 0); });
        refused.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", data.filePath("untouched"), "--listen-fd", descriptor});
        ASSERT_TRUE(refused.waitForFinished(10000)) << descriptor.toStdString();
        EXPECT_NE(refused.exitCode(), 0) << descriptor.toStdString();
        EXPECT_TRUE(refused.readAllStandardError().contains("--listen-fd needs")) << descriptor.toStdString();
        EXPECT_FALSE(QFileInfo::exists(data.filePath("untouched"))) << descriptor.toStdString();
    }
    ::close(local);
}
