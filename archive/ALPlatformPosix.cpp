/*
 * Maps each platform call onto its POSIX counterpart, passing every wide name through Native so
 * that names in Windows form open the right path. Read retries when a signal interrupts it, and
 * Write keeps going until every byte is out or the system stops taking them. Attributes reduce to
 * the owner's write permission, the time calls use the C library's local time, and the message
 * pump does nothing. The 8-bit text conversions are also defined here: they treat the locale as
 * UTF-8 and fall back to one byte per character.
 */
#include "ALPlatform.h"
#include "ALText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>

namespace alsys {
namespace {

// Names come in Windows form: backslashes separate folders here too.
std::string Native(const std::wstring& name) {
    // After conversion every backslash becomes a slash, so L"docs\\a.txt" opens "docs/a.txt".
    std::string path = ALWideToUtf8(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

}  // namespace

int OpenForReading(const std::wstring& name) {
    // O_CLOEXEC keeps the descriptor out of child processes, as _O_NOINHERIT does on Windows;
    // POSIX has no binary flag or share mode to set.
    return ::open(Native(name).c_str(), O_RDONLY | O_CLOEXEC);
}

int OpenForWriting(const std::wstring& name, bool exclusive) {
    // exclusive picks O_EXCL, so an existing file fails with EEXIST and is left intact; otherwise
    // O_TRUNC empties it. The process umask still reduces the 0666 mode.
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    return ::open(Native(name).c_str(), flags, 0666);
}

int64_t Read(int fd, void* buffer, int64_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
        // Only a read interrupted by a signal (EINTR) is retried; a short count, 0 at end of file
        // or any other error is returned as it is.
        if (n >= 0 || errno != EINTR) return n;
    }
}

int64_t Write(int fd, const void* buffer, int64_t count) {
    int64_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    // The system may accept fewer bytes than asked, so the loop resumes at done until count is
    // reached. An error after some progress returns that progress rather than -1.
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        // A write that accepts nothing without reporting an error would loop forever; stopping
        // returns the short count.
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t SeekTo(int fd, int64_t position) {
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET);
}

int Close(int fd) { return ::close(fd); }

bool Stat(int fd, FileInfo& info) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    info.size = st.st_size;
    info.modified = st.st_mtime;
    return true;
}

uint16_t GetAttributes(const std::wstring& name) {
    struct stat st;
    if (::stat(Native(name).c_str(), &st) != 0) return 0;
    // Only the owner's write permission is consulted: without it the file counts as read-only, and
    // no other bit is ever reported.
    return (st.st_mode & S_IWUSR) ? 0 : kReadOnly;
}

void ClearReadOnly(const std::wstring& name) {
    const std::string path = Native(name);
    struct stat st;
    // Only a regular file that lacks owner write gets it; the other permission bits kept by 07777,
    // set-id and sticky included, stay as they were.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
    }
}

// Of the attributes only read-only has a meaning here: hidden, system and archive have no POSIX
// counterpart.
bool SetTimeAndAttributes(int fd, int64_t seconds, uint16_t attributes) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays as it is
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    if (::futimens(fd, times) != 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    if (attributes & kReadOnly) {
        // Read-only removes write for owner, group and others; the opposite case adds owner write
        // only.
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    // fchmod is skipped when the mode would not change, so the call succeeds without needing
    // permission to change the mode.
    return mode == (st.st_mode & 07777) || ::fchmod(fd, mode) == 0;
}

int Remove(const std::wstring& name) { return ::unlink(Native(name).c_str()); }

int RenameFile(const std::wstring& from, const std::wstring& to) {
    return ::rename(Native(from).c_str(), Native(to).c_str());
}

int MakeDirectory(const std::wstring& name) { return ::mkdir(Native(name).c_str(), 0777); }

ALTimeStamp LocalTime(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    // A time that localtime_r cannot convert yields a default-constructed stamp.
    if (::localtime_r(&t, &tm) == nullptr) return ALTimeStamp{};
    return ALTimeStamp::FromTm(tm);
}

int64_t FromLocalTime(const ALTimeStamp& stamp) {
    std::tm tm = stamp.ToTm();
    return static_cast<int64_t>(std::mktime(&tm));
}

void PumpMessages() {}

// The 8-bit code page here is the locale's, which on the systems we build for is UTF-8. Bytes
// that are not valid UTF-8 are taken one byte per character (ISO-8859-1), so nothing is lost.
std::wstring AnsiToWideImpl(std::string_view bytes) {
    const std::wstring utf8 = ALUtf8ToWide(bytes);
    // The UTF-8 decoding is kept when it contains no U+FFFD, or when the input itself holds the
    // bytes that encode that character, so a genuine replacement character is not mistaken for a
    // decoding failure.
    if (utf8.find(L'\uFFFD') == std::wstring::npos || bytes.find("\xEF\xBF\xBD") != std::string_view::npos) {
        return utf8;
    }
    std::wstring out;
    out.reserve(bytes.size());
    // Each byte becomes the code point of the same value, e.g. 0xE9 gives U+00E9, so the output
    // has one character per input byte.
    for (char c : bytes) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToAnsiImpl(std::wstring_view text) { return ALWideToUtf8(text); }

}  // namespace alsys

std::wstring ALAnsiToWide(std::string_view bytes) { return alsys::AnsiToWideImpl(bytes); }
std::string ALWideToAnsi(std::wstring_view text) { return alsys::WideToAnsiImpl(text); }
