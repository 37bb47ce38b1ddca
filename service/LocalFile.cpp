/*
 * Cleans up names for downloads and replaces files as a whole: new bytes go to a temporary file in
 * the target's own folder, are flushed with fsync and are then renamed over the target. Replace
 * writes the bytes itself, while Commit takes a temporary the caller has already filled; both
 * finish in RenameOver. Errors come back as text, with an empty string meaning success.
 * RemoveAbandonedTemporaries parses the names that TemporaryBeside builds, so the two must change
 * together.
 */
#include "service/LocalFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace furnish {
namespace {

// Closes on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor number a second time, by then perhaps in use for
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes now, reporting whether the close succeeded.
    bool Close() {
        const int fd = fd_;
        // Cleared before the close, so the destructor does not close again even when this close
        // fails.
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Reads errno, so call it before any cleanup that may overwrite errno; the callers build the text
// first and remove the temporary afterwards.
std::string Failure(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Renames the complete, flushed `temporary` over `target`; removes it on failure.
std::string RenameOver(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        std::string error = Failure("cannot rename to", target);
        RemoveQuietly(temporary);
        return error;
    }
    // The rename itself is durable once the folder is; a failure here loses nothing already
    // visible, so it is not reported.
    std::filesystem::path folder = target.parent_path();
    FileDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) ::fsync(directory.Get());
    return {};
}

}  // namespace

std::string LocalFile::PlainFileName(std::string_view name) {
    std::string plain;
    plain.reserve(name.size());
    for (unsigned char c : name) {
        // The bytes are compared as unsigned, so UTF-8 bytes from 0x80 up are kept; as negative
        // chars they would fall under 0x20 and be dropped.
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '\\') continue;
        plain.push_back(static_cast<char>(c));
    }
    // Must follow the removal of separators, because "./." turns into ".." only then. "a...b"
    // becomes "a.b" and "a....b" becomes "ab".
    for (size_t at = plain.find(".."); at != std::string::npos; at = plain.find(".."))
        plain.erase(at, 2);
    if (plain == ".") plain.clear();
    return plain;
}

std::string LocalFile::ModelFileName(std::string_view url) {
    const size_t slash = url.rfind('/');
    std::string name = PlainFileName(slash == std::string_view::npos ? url : url.substr(slash + 1));
    // Compared after the clean-up, so a name that matches only once its blanks are gone is refused
    // too.
    if (name == ModelIndexName || name == ScreenshotName) return {};
    return name;
}

int LocalFile::RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // ".<target>.<pid>-<serial>.part", as TemporaryBeside makes them.
        if (name.size() < 8 || name[0] != '.' || !name.ends_with(".part")) continue;
        // Parsed from the right, since the target's name may hold dots and dashes itself:
        // ".sofa-2.bundle.4711-3.part" gives the process id 4711.
        const std::size_t dash = name.rfind('-');
        const std::size_t dot = dash == std::string::npos ? std::string::npos : name.rfind('.', dash);
        if (dot == std::string::npos || dot + 1 >= dash) continue;
        const std::string pid = name.substr(dot + 1, dash - dot - 1);
        // Nine digits at most keep the number within a 32-bit pid_t, and stol cannot throw on it.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
        // Signal 0 below delivers nothing and only probes the process. ESRCH alone proves it gone;
        // EPERM, for one, means it runs under another user, so its file stays.
        const pid_t owner = static_cast<pid_t>(std::stol(pid));
        // A process that still runs (this one, or another app on the same folder) may be writing it.
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}

std::filesystem::path LocalFile::TemporaryBeside(const std::filesystem::path& target) {
    // Atomic, so threads writing the same target at once get different names.
    static std::atomic<unsigned long long> serial{0};
    // Hidden, and unlike any name a download gets: a model file name never starts with "." and
    // ends in ".part" at the same time as carrying this process's id.
    std::string name(".");
    name.append(target.filename().string())
        .append(".")
        .append(std::to_string(::getpid()))
        .append("-")
        .append(std::to_string(++serial))
        .append(".part");
    // The same folder means the same file system, which rename needs to swap the file in one step.
    return target.parent_path() / name;
}

std::string LocalFile::Commit(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    {
        // fsync flushes the file's data whichever descriptor wrote it, so a read-only one is
        // enough here.
        FileDescriptor file(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.Get() < 0 || ::fsync(file.Get()) != 0) {
            std::string error = Failure("cannot flush", temporary);
            RemoveQuietly(temporary);
            return error;
        }
    }
    return RenameOver(temporary, target);
}

std::string LocalFile::Replace(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temporary = TemporaryBeside(target);
    // O_EXCL fails on an existing file instead of writing into it; that file is not this call's
    // own, so the error return leaves it alone.
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0) return Failure("cannot create", temporary);
    size_t written = 0;
    // write may take fewer bytes than asked, so each round continues at `written`. Empty input
    // skips the loop and gives an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string error = Failure("cannot write", temporary);
            file.Close();
            RemoveQuietly(temporary);
            return error;
        }
        written += static_cast<size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the target's name on incomplete data. The
    // close is checked too, as some file systems report a failed write only there.
    if (::fsync(file.Get()) != 0 || !file.Close()) {
        std::string error = Failure("cannot write", temporary);
        RemoveQuietly(temporary);
        return error;
    }
    return RenameOver(temporary, target);
}

}  // namespace furnish
