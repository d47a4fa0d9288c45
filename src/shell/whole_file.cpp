/*
 * Bytes go into a temporary file made by mkstemp in the target's own folder, so that the final
 * rename stays within one file system and swaps the file in one step. write_whole_file fills and
 * flushes the temporary itself, then goes straight to rename_flushed. rename_whole serves a
 * temporary filled elsewhere, so it flushes before renaming. Once the temporary exists, each
 * failing step here unlinks it and reports through cannot_write.
 */
#include "shell/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

static bool cannot_write(const std::string &path, int why, std::string &error) {
    error = path + ": cannot write: " + std::strerror(why);
    return false;
}

int open_temp_beside(const std::string &path, std::string &temp, std::string &error) {
    temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        cannot_write(path, errno, error);
        return -1;
    }
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

// Renames temp, already on the disk, over path; or drops it.
static bool rename_flushed(const std::string &temp, const std::string &path, std::string &error) {
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int why = errno;
        ::unlink(temp.c_str());
        return cannot_write(path, why, error);
    }
    return true;
}

bool rename_whole(const std::string &temp, const std::string &path, std::string &error) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    const int why = errno;
    if (fd >= 0)
        ::close(fd);
    if (!flushed) {
        ::unlink(temp.c_str());
        return cannot_write(path, why, error);
    }
    return rename_flushed(temp, path, error);
}

static bool write_all(int fd, const void *bytes, size_t size) {
    const char *at = static_cast<const char *>(bytes);
    size_t done = 0;
    while (done < size) {
        // A write may take only part of the bytes; the next pass carries on from done.
        const ssize_t n = ::write(fd, at + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool write_temp_beside(const std::string &path, const void *bytes, size_t size, mode_t mode,
                       std::string &temp, std::string &error) {
    const int fd = open_temp_beside(path, temp, error);
    if (fd < 0)
        return false;
    if (mode != 0)
        ::fchmod(fd, mode);
    const bool written = write_all(fd, bytes, size) && ::fsync(fd) == 0;
    const int saved = errno;
    // Closing can report a late write error, so it counts as a failure too; an earlier error takes
    // precedence in the message.
    if (::close(fd) != 0 || !written) {
        const int why = written ? errno : saved;
        ::unlink(temp.c_str());
        return cannot_write(path, why, error);
    }
    return true;
}

bool write_whole_file(const std::string &path, const void *bytes, size_t size, mode_t mode,
                      std::string &error) {
    std::string temp;
    // write_temp_beside has flushed it already.
    return write_temp_beside(path, bytes, size, mode, temp, error) &&
           rename_flushed(temp, path, error);
}
