/*
 * Prepares the backend's data folder. The constructor creates the folder, narrows it to the owner
 * and checks any key files already there. It then loads or makes the signing secret, and after
 * that the anonymous key, which is checked and signed with that secret, so the order matters. New
 * key files are created once, with owner-only permissions, through writePrivateFile.
 */
#include "DataDirectory.h"

#include "Jwt.h"
#include "Platform/SecureRandom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Trimming drops the newline the writers append. A missing or unreadable file gives an empty
    // array, which the loaders treat as absent.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A key file left readable by others (by an older version, or by hand) is narrowed to its owner;
// one that belongs to someone else is not ours to use.
void makePrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    // A path that does not exist yet is left for the loaders to create. lstat does not follow
    // links, so a symlink fails the regular-file test below and throws.
    if (::lstat(name.constData(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error(path.toStdString() + " is not a regular file");
    if (info.st_uid != ::getuid())
        throw std::runtime_error(path.toStdString() + " belongs to another user");
    // 077 masks the group and other bits; the mode is reset to 0600 only when one of them is set.
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0600) != 0)
        throw std::runtime_error("cannot make " + path.toStdString() + " private");
}

// Written through open(2) so the file never exists with wider permissions, not even briefly.
void writePrivateFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    // O_EXCL and O_NOFOLLOW make the call fail when anything, a link included, is already at the
    // path, so a key is only ever written into a newly created file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // A short write or a failed fsync counts as failure just like a failed open, and the
    // descriptor is closed before throwing.
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    ::close(fd);
}

}

DataDirectory::DataDirectory(const QString& path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    if (!QDir().mkpath(m_path))
        throw std::runtime_error("cannot create the data folder " + m_path.toStdString());
    ::chmod(QFile::encodeName(m_path).constData(), 0700);
    for (const char* file : {"/jwt-secret", "/anon-key"})
        makePrivate(m_path + QLatin1String(file));
    m_secret = loadOrCreateSecret();
    m_anonKey = loadOrCreateAnonKey();
}

QString DataDirectory::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored in favour of ~/.local/share.
    if (base.isEmpty() || QFileInfo(base).isRelative())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/wumpets-backend");
}

QByteArray DataDirectory::loadOrCreateSecret()
{
    const QString file = m_path + QStringLiteral("/jwt-secret");
    QByteArray secret = readFile(file);
    if (!secret.isEmpty())
        return secret;
    if (QFileInfo::exists(file))
        throw std::runtime_error(
            file.toStdString() + " is empty; remove it to make a new secret (the keys signed with the old one stop working)");
    QByteArray bytes;
    // Four 64-bit draws give 32 bytes, stored as 64 hex characters; that hex text itself is the
    // HMAC key.
    for (int i = 0; i < 4; ++i) {
        const quint64 bits = SecureRandom::shared().next64();
        bytes.append(reinterpret_cast<const char*>(&bits), sizeof bits);
    }
    secret = bytes.toHex();
    writePrivateFile(file, secret + '\n', 0600);
    return secret;
}

QByteArray DataDirectory::loadOrCreateAnonKey()
{
    const QString file = m_path + QStringLiteral("/anon-key");
    QByteArray key = readFile(file);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A key that fails verification (signed with another secret, expired, or without a role) is
    // replaced rather than refused.
    if (!key.isEmpty() && Jwt::verify(key, m_secret, now))
        return key;
    // Removed first because writePrivateFile opens with O_EXCL and would fail on an existing file.
    QFile::remove(file);
    // Leap days are ignored: 10 × 365 × 86,400 = 315,360,000 seconds.
    const qint64 tenYears = 10LL * 365 * 24 * 3600;
    key = Jwt::sign({{QStringLiteral("iss"), QStringLiteral("wumpets-backend")}, {QStringLiteral("role"), QStringLiteral("anon")},
                        {QStringLiteral("exp"), now + tenYears}},
        m_secret);
    // Public by design (clients embed it), but whoever runs the server hands it out, not the disk.
    writePrivateFile(file, key + '\n', 0600);
    return key;
}
