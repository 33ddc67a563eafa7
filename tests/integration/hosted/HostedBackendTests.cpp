// The hosted backend's migrations on a real PostgreSQL 15 and its edge function on Deno, held to
// the same contract as the local backend, and the application's own redemption pointed at it.
#include "EventWait.h"
#include "GameFixture.h"
#include "HttpClient.h"
#include "PostgresCluster.h"
#include "RedeemContract.h"
#include "TaskRunner.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString deployDir = QStringLiteral(WUMPETS_DEPLOY_DIR);

// Supabase's roles, which a hosted project has before any migration runs.
const char* supabaseRoles = "create role anon nologin; create role authenticated nologin; create role service_role nologin bypassrls;";

// One cluster for the suite, with the roles and every migration applied in order.
class HostedDatabase : public testing::Test {
protected:
    // Runs once before the first HostedDatabase test, so every test shares one cluster and
    // whatever codes and failure records earlier tests left in it; that is why tests make their
    // own codes with freshCode and use their own client names.
    static void SetUpTestSuite()
    {
        cluster = new PostgresCluster;
        ASSERT_TRUE(cluster->isRunning()) << cluster->failure().toStdString();
        // The roles go in before any migration because the cluster starts as a bare PostgreSQL
        // without them.
        ASSERT_TRUE(cluster->sql(supabaseRoles).ok);
        applyMigrations();
    }
    static void TearDownTestSuite()
    {
        delete cluster;
        cluster = nullptr;
    }
    // QDir::Name sorts the files by name, so the file names decide the order in which migrations
    // apply. The count of three must change whenever a migration is added or removed. An ASSERT
    // here ends only this helper, not the calling test.
    static void applyMigrations()
    {
        const QDir migrations(deployDir + QStringLiteral("/migrations"));
        const QStringList files = migrations.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 3);
        for (const QString& file : files) {
            const PostgresCluster::Result result = cluster->sqlFile(migrations.filePath(file));
            ASSERT_TRUE(result.ok) << file.toStdString() << ": " << result.error.toStdString();
        }
    }
    // An unused code of the tier, made the way an operator would.
    static QString freshCode(int tier)
    {
        // Counts calls across every test in the suite. The alphabet has 32 characters and one of
        // them is repeated four times, so the first call gives FLUMB-TEST-AAAA, the second
        // FLUMB-TEST-BBBB, and the 33rd gives FLUMB-TEST-AAAA again.
        static int made = 0;
        const QString code
            = QStringLiteral("FLUMB-TEST-%1").arg(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").mid(made++ % 32, 1).repeated(4));
        // Because codes repeat after 32 calls, any earlier row with this code is deleted first, so
        // the insert does not collide and the code starts out unredeemed.
        cluster->sql(QStringLiteral("delete from bonk_codes where code = '%1'").arg(code));
        EXPECT_TRUE(cluster->sql(QStringLiteral("insert into bonk_codes (code, tier) values ('%1', %2)").arg(code).arg(tier)).ok);
        return code;
    }
    // Joins outcome and tier with a comma and turns a null tier into an empty string, so a success
    // reads "redeemed,3" and a refusal reads "already_redeemed,". Calls that pass no client share
    // the name "sql-client".
    static QString outcome(const QString& code, const QString& client = QStringLiteral("sql-client"))
    {
        return cluster
            ->sql(QStringLiteral("select outcome || ',' || coalesce(tier::text, '') from redeem_bonk_code('%1', '%2', 1000)")
                      .arg(code, client))
            .output;
    }

    // Set in SetUpTestSuite and deleted in TearDownTestSuite; it is null outside the suite.
    static PostgresCluster* cluster;
};
PostgresCluster* HostedDatabase::cluster = nullptr;

// The edge function served by Deno, as the hosted runtime serves it, on a free loopback port.
class DenoFunction {
public:
    // Deno starts in the constructor, and the object is ready only if isReady() is true; the
    // failure limit reaches the function through the REDEEM_FAILURE_LIMIT variable.
    DenoFunction(const QString& databaseUrl, int failureLimit)
    {
        // Listening on port 0 lets the system pick a free loopback port; the probe is closed at
        // once so that Deno can bind the same port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        // Starts from the system environment so that PATH and similar variables still reach the
        // Deno process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SUPABASE_DB_URL", databaseUrl);
        environment.insert("REDEEM_FAILURE_LIMIT", QString::number(failureLimit));
        environment.insert("PORT", QString::number(m_port));
        environment.insert("HOSTNAME", "127.0.0.1");
        environment.insert("NO_COLOR", "1");
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(deployDir);
        // Merged channels let the readiness check see "Listening on" whether Deno prints it to
        // stdout or to stderr.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(deployDir + QStringLiteral("/node_modules/.bin/deno"),
            {"run", "--allow-net", "--allow-env", "--allow-read", "--no-prompt", "functions/redeem-bonk-code/index.ts"});
        // Polls the output for up to 30 s; if the banner never appears, m_ready stays false and
        // the tests fail through isReady().
        m_ready = waitUntil([&] { return m_process.readAll().contains("Listening on"); }, 30000);
    }
    ~DenoFunction()
    {
        // Asks the process to stop, then waits up to 5 s for it to exit.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QUrl url() const { return QUrl(base() + QStringLiteral("/functions/v1/redeem-bonk-code")); }

private:
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

}

// Running every migration a second time on the already migrated cluster must succeed.
TEST_F(HostedDatabase, MigrationsApplyAgainWithoutHarm)
{
    applyMigrations();
}

TEST_F(HostedDatabase, TheAnonymousRoleReadsActiveSkinsAndNothingElse)
{
    // "on conflict do nothing" lets this insert succeed even when the rows are already there.
    ASSERT_TRUE(
        cluster
            ->sql(
                "insert into skins (id, name, display_name, rarity, idle_url, tap_left_url, tap_right_url, tap_both_url, is_active) values "
                "('on', 'on', 'On', 'rare', 'i', 'l', 'r', 'b', true), ('off', 'off', 'Off', 'rare', 'i', 'l', 'r', 'b', false) "
                "on conflict do nothing")
            .ok);
    const QString code = freshCode(1);
    // The role is set inside the same statement string, so the query runs as anon and should see
    // only the active "on" row.
    EXPECT_EQ(cluster->sql("set role anon; select string_agg(id, ',' order by id) from skins").output, "on");
    EXPECT_EQ(cluster->sql("set role authenticated; select count(*) from skins where not is_active").output, "0");
    // Each statement is run as anon and must fail with "permission denied". The list includes
    // calling redeem_bonk_code directly, which means anon must not reach the function any more
    // than the tables.
    for (const char* forbidden : {"select * from bonk_codes", "update bonk_codes set redeemed_at = now()",
             "select * from bonk_code_failures", "select * from redeem_bonk_code('FLUMB-TEST-AAAA', 'me', 10)",
             "insert into skins (id, name, display_name, rarity, idle_url, "
             "tap_left_url, tap_right_url, tap_both_url) values ('x', 'x', 'x', 'rare', 'i', 'l', 'r', 'b')"}) {
        const PostgresCluster::Result result = cluster->sql(QStringLiteral("set role anon; ") + QLatin1String(forbidden));
        EXPECT_FALSE(result.ok) << forbidden;
        EXPECT_TRUE(result.error.contains("permission denied")) << forbidden << ": " << result.error.toStdString();
    }
    EXPECT_EQ(outcome(code), "redeemed,1"); // the code was untouched by all of that
}

TEST_F(HostedDatabase, RedemptionsAnswerEachCaseAndLimitGuessing)
{
    const QString code = freshCode(3);
    EXPECT_EQ(outcome(code), "redeemed,3");
    EXPECT_EQ(outcome(code), "already_redeemed,");
    EXPECT_EQ(outcome("FLUMB-NOPE-NOPE"), "not_found,");
    // Ten failures in ten minutes stop a client, not the others.
    for (int i = 0; i < 10; ++i)
        cluster->sql("select redeem_bonk_code('FLUMB-GUES-SING', 'guesser')");
    const QString good = freshCode(2);
    // After those ten failures, even a valid code is refused for "guesser" without being used up,
    // which is why another client can still redeem it on the next line.
    EXPECT_EQ(cluster->sql(QStringLiteral("select outcome from redeem_bonk_code('%1', 'guesser')").arg(good)).output, "rate_limited");
    EXPECT_EQ(outcome(good, "someone-else"), "redeemed,2");
}

TEST_F(HostedDatabase, FiftyConcurrentCallersOfOneCodeHaveOneWinner)
{
    const QString code = freshCode(2);
    QObject owner;
    QList<QProcess*> callers;
    // Every caller is started before any is waited on, so all 50 calls race for the same code,
    // each under its own client name.
    for (int i = 0; i < 50; ++i)
        callers.append(
            cluster->startSql(QStringLiteral("select outcome from redeem_bonk_code('%1', 'caller-%2', 1000)").arg(code).arg(i), &owner));
    int winners = 0;
    int losers = 0;
    for (QProcess* caller : callers) {
        // A caller that times out or fails prints neither answer, so it counts as neither a winner
        // nor a loser and makes the counts below miss.
        caller->waitForFinished(60000);
        const QByteArray answer = caller->readAllStandardOutput().trimmed();
        winners += answer == "redeemed";
        losers += answer == "already_redeemed";
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(losers, 49);
}

TEST_F(HostedDatabase, TheEdgeFunctionKeepsTheLocalBackendsContract)
{
    // A limit of 1000 keeps the failed redemptions in playCases from reaching the rate limit. The
    // x-forwarded-for header gives each test its own client address.
    DenoFunction function(cluster->url(), 1000);
    ASSERT_TRUE(function.isReady()) << "Deno did not start; scripts/test installs it with npm ci in deploy/supabase";
    RedeemContract::playCases(function.url(), &freshCode, {{"x-forwarded-for", "203.0.113.7"}});

    // The second function uses the limit from the contract table, so playRateLimit can reach it
    // with the number of failures the contract expects.
    DenoFunction limited(cluster->url(), RedeemContract::table().value("rateLimit").toObject().value("limit").toInt());
    ASSERT_TRUE(limited.isReady());
    RedeemContract::playRateLimit(limited.url(), &freshCode, {{"x-forwarded-for", "198.51.100.4"}});
    // Another client of the same function is not held back by the first one's guesses.
    HttpClient http;
    EXPECT_EQ(
        http.post(limited.url(), QStringLiteral("{\"code\":\"%1\"}").arg(freshCode(1)).toUtf8(), {{"x-forwarded-for", "192.0.2.9"}}).status,
        200);
    // A body past the bound is refused, as the local backend refuses it.
    EXPECT_EQ(http.post(function.url(), QByteArray(70 * 1024, ' ')).status, 413);
}

// Not a HostedDatabase test, so this test builds its own cluster, roles and migrations.
class HostedClient : public GameFixture { };

TEST_F(HostedClient, TheApplicationRedeemsAtTheEdgeFunctionWithOnlyItsAddressChanged)
{
    PostgresCluster cluster;
    ASSERT_TRUE(cluster.isRunning()) << cluster.failure().toStdString();
    ASSERT_TRUE(cluster.sql(supabaseRoles).ok);
    // The same name-ordered migrations as applyMigrations, but without the count check.
    for (const QString& file : QDir(deployDir + "/migrations").entryList({"*.sql"}, QDir::Files, QDir::Name))
        ASSERT_TRUE(cluster.sqlFile(deployDir + "/migrations/" + file).ok) << file.toStdString();
    ASSERT_TRUE(cluster.sql("insert into bonk_codes (code, tier) values ('FLUMB-HOST-ED23', 3)").ok);
    DenoFunction function(cluster.url(), 10);
    ASSERT_TRUE(function.isReady());

    // Set before launch() so the application points at the Deno function.
    backendURL = function.base(); // what config.json's "backendURL" says
    launch();
    // The code is written in lower case with spaces around it, and it still redeems at tier 3, so
    // the application trims and upper-cases the code before it sends it.
    const auto first = run(rewards->redeemBonkCode(" flumb-host-ed23 "));
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(*first.value, 3);
    EXPECT_TRUE(rewards->playerState().ownedSkinIds.contains("Bonk_tier_3"));
    EXPECT_EQ(run(rewards->redeemBonkCode("FLUMB-HOST-ED23")).error, "This code has already been redeemed.");
    EXPECT_EQ(run(rewards->redeemBonkCode("FLUMB-NOPE-NOPE")).error, "Invalid code. Check your code and try again.");
}
