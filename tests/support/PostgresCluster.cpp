/*
 * Sets up a disposable PostgreSQL cluster for tests. The constructor runs initdb and then pg_ctl
 * start on a free loopback port. If a step fails, its output goes into m_failure and m_running
 * stays false. The destructor stops the server only when it is running. Server commands go through
 * runAsOwner, which switches to the postgres user when the process is root. The psql client calls
 * (sql, sqlFile, startSql) run as the current user and reach the server over TCP with trust
 * authentication.
 */
#include "PostgresCluster.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <unistd.h>

namespace {

const QString binDir = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Listening on port 0 makes the system pick an unused port. The server closes when it leaves
// scope, so the number is free again for PostgreSQL to take.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Waits up to a minute. ok is true only for a normal exit with code 0, so a crash or a timeout
// reports failure. Standard output and error stay apart here because the channels are not merged.
PostgresCluster::Result finish(QProcess& process)
{
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

}

PostgresCluster::PostgresCluster()
{
    // The data folder sits inside the QTemporaryDir, so it is deleted along with the object.
    m_dataDir = m_root.filePath(QStringLiteral("data"));
    QDir().mkpath(m_dataDir);
    if (::geteuid() == 0) {
        // The server's user must reach its folder.
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        // The postgres user must own the data folder, since initdb and the server write there as
        // that user.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dataDir});
    }
    // Owner-only access, because initdb and the server expect a data folder that others cannot
    // read.
    QFile::setPermissions(m_dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString output;
    // On failure the constructor returns before m_running is set, so the destructor does not try
    // to stop a server.
    if (!runAsOwner(
            binDir + QStringLiteral("initdb"), {"-D", m_dataDir, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8"}, &output)) {
        m_failure = QStringLiteral("initdb failed: ") + output;
        return;
    }
    m_port = freePort();
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_port).arg(m_dataDir);
    // -w makes pg_ctl return only once the server accepts connections, so sql() can be used as
    // soon as the constructor ends.
    if (!runAsOwner(
            binDir + QStringLiteral("pg_ctl"), {"-D", m_dataDir, "-o", options, "-l", m_dataDir + "/server.log", "-w", "start"}, &output)) {
        m_failure = QStringLiteral("pg_ctl start failed: ") + output;
        return;
    }
    m_running = true;
}

PostgresCluster::~PostgresCluster()
{
    // The destructor body runs before m_root is destroyed, and -w waits for the stop. The server
    // is therefore gone before its folder is removed.
    if (m_running)
        runAsOwner(binDir + QStringLiteral("pg_ctl"), {"-D", m_dataDir, "-m", "immediate", "-w", "stop"}, nullptr);
}

// The channels are merged so that output holds both the messages and the errors. output may be
// null when the caller does not want them.
bool PostgresCluster::runAsOwner(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0)
        process.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", program} + arguments);
    else
        process.start(program, arguments);
    process.waitForFinished(120000);
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString PostgresCluster::url() const
{
    return QStringLiteral("postgres://postgres@127.0.0.1:%1/postgres").arg(m_port);
}

QStringList PostgresCluster::psqlArguments() const
{
    // -X ignores any psqlrc. -q, -A and -t reduce output to bare rows. ON_ERROR_STOP makes a
    // failing statement end psql with a non-zero code, which finish reports as ok false.
    return {"-h", "127.0.0.1", "-p", QString::number(m_port), "-U", "postgres", "-d", "postgres", "-X", "-q", "-A", "-t", "-v",
        "ON_ERROR_STOP=1"};
}

PostgresCluster::Result PostgresCluster::sql(const QString& statements) const
{
    QProcess process;
    process.start(binDir + QStringLiteral("psql"), psqlArguments() + QStringList{"-c", statements});
    return finish(process);
}

PostgresCluster::Result PostgresCluster::sqlFile(const QString& path) const
{
    QProcess process;
    process.start(binDir + QStringLiteral("psql"), psqlArguments() + QStringList{"-f", path});
    return finish(process);
}

QProcess* PostgresCluster::startSql(const QString& statements, QObject* parent) const
{
    // The process is not waited for. parent owns it, or the caller does when parent is null.
    auto* process = new QProcess(parent);
    process->start(binDir + QStringLiteral("psql"), psqlArguments() + QStringList{"-c", statements});
    return process;
}
