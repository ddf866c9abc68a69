#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a file or folder one that nobody running the test may change, for as long as the
// object lives: for root (who writes past permissions) the immutable attribute, for
// anyone else no write permission.
class Unwritable {
public:
    explicit Unwritable(const QString& path) : path_(QFile::encodeName(path)) {
        if (::geteuid() == 0) {
            immutable_ = setImmutable(true);
            ok_ = immutable_;
        } else {
            struct stat info {};
            ok_ = ::stat(path_.constData(), &info) == 0
                  && ::chmod(path_.constData(), info.st_mode & ~mode_t(0222)) == 0;
            mode_ = info.st_mode & 07777;
        }
    }
    ~Unwritable() {
        if (immutable_)
            setImmutable(false);
        else if (ok_)
            ::chmod(path_.constData(), mode_);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    // False where the file system takes no such attribute.
    bool ok() const { return ok_; }

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray path_;
    bool ok_ = false;
    bool immutable_ = false;
    mode_t mode_ = 0;
};
