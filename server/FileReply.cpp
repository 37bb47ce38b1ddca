#include "server/FileReply.h"

#include "server/Connections.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace furnish::server {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// The open file and the one piece of it in memory, for as long as its answer is being written.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
    std::vector<char> piece;
};

}  // namespace

bool SendFile(httplib::Response& res, const std::string& path, const std::string& contentType) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto file = std::make_shared<OpenFile>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) {
        res.set_content(std::string(), contentType);
        return true;
    }
    res.set_content_provider(
        size, contentType, [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // One piece per call: cpp-httplib calls again until the range is written.
            std::vector<char>& buffer = file->piece;
            buffer.resize(std::min(length, kPiece));
            ssize_t got = 0;
            do {
                got = ::pread(file->fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
            } while (got < 0 && errno == EINTR);
            // A file cut short since it was opened ends the answer early: the client sees fewer
            // bytes than the announced length, never a different file's bytes.
            if (got <= 0) return false;
            if (!sink.write(buffer.data(), static_cast<std::size_t>(got))) return false;
            // A long answer that keeps moving is given the time it needs (Connections.h).
            Connections::AnswerProgress(static_cast<std::size_t>(got));
            return true;
        });
    return true;
}

}  // namespace furnish::server
