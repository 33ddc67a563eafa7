#include "Platform/OnboardingLog.h"

#include "Platform/Log.h"

#include <QDateTime>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OnboardingLog {

void write(const QString& message, const QString& path)
{
    Log::line(message);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // a link, or no access: the line is dropped
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()) {
        const QByteArray line
            = '[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "] " + Log::escaped(message).toUtf8() + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    }
    ::close(fd);
}

}
