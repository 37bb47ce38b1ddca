/*
 * Runs accepted connections on detached threads of their own and shuts down the sockets of those
 * that take too long. enqueue adds an entry to connections_ and starts Run, which sets a
 * thread-local link to that entry; through it the static callbacks, called on the same thread,
 * record the socket and the phase. The watchdog thread reads these entries. mutex_ guards the list
 * and its entries, and changed_ signals room, a finished connection or the stop.
 */
#include "server/Connections.h"

#include <sys/socket.h>

#include <algorithm>

namespace furnish::server {
namespace {

// Lets the static callbacks find their connection. On a thread outside Run, owner is null and they
// do nothing. connection is a void pointer because Connections::Connection is private.
struct Current {
    Connections* owner = nullptr;
    void* connection = nullptr;
};
thread_local Current current;

std::uint64_t CookieOf(int socket) {
    std::uint64_t cookie = 0;
    socklen_t length = sizeof cookie;
    if (::getsockopt(socket, SOL_SOCKET, SO_COOKIE, &cookie, &length) != 0) return 0;
    return cookie;
}

constexpr auto kWatchInterval = std::chrono::milliseconds(100);

}  // namespace

Connections::Connections(ConnectionLimits limits) : limits_(limits) {
    watchdog_ = std::thread([this] { Watch(); });
}

Connections::~Connections() {
    shutdown();
}

std::size_t Connections::Open() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

void Connections::enqueue(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    // At the limit the accept loop waits here (new clients wait in the backlog) while the
    // watchdog makes room.
    changed_.wait(lock, [&] { return stopping_ || connections_.size() < limits_.maxConnections; });
    if (stopping_) {
        // The task still runs, so that cpp-httplib closes the accepted socket.
        lock.unlock();
        task();
        return;
    }
    // Entered before the thread starts, so that the limit counts it and shutdown waits for it.
    // List iterators and addresses stay valid while other entries come and go.
    connections_.push_back(Connection{});
    connections_.back().since = std::chrono::steady_clock::now();
    auto connection = std::prev(connections_.end());
    std::thread([this, connection, task = std::move(task)]() mutable {
        Run(connection, std::move(task));
    }).detach();
}

void Connections::Run(std::list<Connection>::iterator connection, std::function<void()> task) {
    current = Current{this, &*connection};
    task();
    // Unlinked before the entry is erased. Notifying under the lock keeps shutdown from returning,
    // and the object from being destroyed, before notify_all is done.
    current = Current{};
    std::lock_guard lock(mutex_);
    connections_.erase(connection);
    changed_.notify_all();
}

void Connections::TlsCallback(const SSL* ssl, int where, int) {
    if (!(where & SSL_CB_HANDSHAKE_START) || !current.owner) return;
    const int socket = SSL_get_fd(ssl);
    std::lock_guard lock(current.owner->mutex_);
    auto* connection = static_cast<Connection*>(current.connection);
    connection->socket = socket;
    connection->cookie = CookieOf(socket);
}

void Connections::RequestArrived() {
    if (!current.owner) return;
    std::lock_guard lock(current.owner->mutex_);
    auto* connection = static_cast<Connection*>(current.connection);
    connection->phase = Phase::Answering;
    connection->since = std::chrono::steady_clock::now();
    // A connection can serve many requests, so the bytes earned by the last answer must not extend
    // this one.
    connection->answered = 0;
}

void Connections::AnswerProgress(std::size_t bytes) {
    if (!current.owner) return;
    std::lock_guard lock(current.owner->mutex_);
    static_cast<Connection*>(current.connection)->answered += bytes;
}

void Connections::AnswerWritten() {
    if (!current.owner) return;
    std::lock_guard lock(current.owner->mutex_);
    auto* connection = static_cast<Connection*>(current.connection);
    connection->phase = Phase::WaitingForRequest;
    connection->since = std::chrono::steady_clock::now();
}

void Connections::Close(Connection& connection) {
    // The caller holds mutex_. The entry stays in the list until Run erases it, so closed prevents
    // a second shutdown.
    if (connection.closed || connection.socket < 0) return;
    // Only the socket this connection had: a descriptor closed meanwhile may name another one now.
    if (connection.cookie != 0 && CookieOf(connection.socket) != connection.cookie) return;
    connection.closed = true;
    // The serving thread's next read or write fails and it ends the connection itself.
    ::shutdown(connection.socket, SHUT_RDWR);
}

std::chrono::steady_clock::duration Connections::Allowed(const Connection& connection) const {
    if (connection.phase == Phase::WaitingForRequest) return limits_.requestTime;
    // With the default limits, 1638400 bytes at 16384 a second earn 100 s, so the answer may take
    // 220 s from the request's arrival. max keeps a rate of 0 from dividing by zero.
    const auto earned =
        std::chrono::duration<double>(static_cast<double>(connection.answered) /
                                      static_cast<double>(std::max<std::size_t>(1, limits_.minAnswerRate)));
    return limits_.answerTime + std::chrono::duration_cast<std::chrono::steady_clock::duration>(earned);
}

void Connections::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, kWatchInterval);
        if (stopping_) break;
        const auto now = std::chrono::steady_clock::now();
        for (Connection& connection : connections_)
            if (now - connection.since > Allowed(connection)) Close(connection);
        // At the limit, the connections waiting longest for a request make room for new ones.
        if (connections_.size() >= limits_.maxConnections) {
            std::vector<Connection*> waiting;
            for (Connection& connection : connections_)
                if (connection.phase == Phase::WaitingForRequest && !connection.closed)
                    waiting.push_back(&connection);
            std::sort(waiting.begin(), waiting.end(), [](auto* a, auto* b) { return a->since < b->since; });
            // A limit of 2048 closes up to 128 in a pass; a limit under 16 would give 0, so at
            // least 1 is taken.
            const std::size_t room = std::max<std::size_t>(1, limits_.maxConnections / 16);
            for (std::size_t i = 0; i < waiting.size() && i < room; ++i)
                Close(*waiting[i]);
        }
    }
}

void Connections::shutdown() {
    std::unique_lock lock(mutex_);
    if (!stopping_) {
        stopping_ = true;
        for (Connection& connection : connections_)
            Close(connection);
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return connections_.empty(); });
    lock.unlock();
    // Joined after unlocking, as Watch needs mutex_ to see stopping_. A second call, such as the
    // destructor's, finds nothing left to join.
    if (watchdog_.joinable()) watchdog_.join();
}

}  // namespace furnish::server
