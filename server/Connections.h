#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

namespace furnish::server {

struct ConnectionLimits {
    // Connections served at once; more wait in the listen backlog while the longest-waiting idle
    // ones are closed to make room.
    std::size_t maxConnections = 2048;
    // From a connection's start, or the end of its last answer, until the next request has arrived
    // whole (TLS handshake, headers and body): a client that sends a byte now and then is cut off.
    std::chrono::milliseconds requestTime{std::chrono::seconds(60)};
    // From a request's arrival until its answer has been written, plus, for answers that report
    // their progress (files), one second for every minAnswerRate bytes written so far: a large
    // model to a slow phone goes on for as long as it keeps moving, a client that takes it more
    // slowly than that is cut off. (A client that takes nothing meets the socket's write time-out.)
    std::chrono::milliseconds answerTime{std::chrono::seconds(120)};
    std::size_t minAnswerRate = 16 * 1024;  // bytes a second
};

// How the service's connections are run. cpp-httplib serves a connection (its TLS handshake, every
// request on it and its keep-alive waits) on one task of its queue, so a fixed pool of threads is
// held by whoever is slowest: clients that send their requests a byte at a time, or leave idle
// connections open, kept every thread and stalled everyone else. Here each connection gets a
// thread of its own (a thread blocked on a socket costs little), up to maxConnections, and a
// watchdog bounds each phase of a connection in time, closing the socket of one that overstays.
// When the connections are at their limit, the ones waiting longest for a request are closed
// first, so that new clients are served.
//
// A connection's phases are reported from the threads that serve it: Started() and Finished() by
// the queue itself, the socket by the TLS handshake (TlsCallback), and the phases of a request by
// the service's dispatch (RequestArrived) and its logger (AnswerWritten).
class Connections final : public httplib::TaskQueue {
public:
    explicit Connections(ConnectionLimits limits);
    ~Connections() override;

    void enqueue(std::function<void()> task) override;
    // Closes every connection and waits for their threads.
    void shutdown() override;

    // For SSL_CTX_set_info_callback: records the socket of the connection this thread serves.
    static void TlsCallback(const SSL* ssl, int where, int value);
    // The request of this thread's connection has arrived whole / its answer has been written.
    static void RequestArrived();
    static void AnswerWritten();
    // `bytes` more of this thread's answer have been handed to the connection.
    static void AnswerProgress(std::size_t bytes);

    std::size_t Open() const;

private:
    enum class Phase { WaitingForRequest, Answering };
    struct Connection {
        int socket = -1;
        std::uint64_t cookie = 0;  // the kernel's id of the socket, as the descriptor is reused
        Phase phase = Phase::WaitingForRequest;
        std::chrono::steady_clock::time_point since;
        std::uint64_t answered = 0;  // bytes of the current answer reported written
        bool closed = false;
    };

    // How long the connection may stay in its phase.
    std::chrono::steady_clock::duration Allowed(const Connection& connection) const;
    void Watch();
    void Close(Connection& connection);
    void Run(std::list<Connection>::iterator connection, std::function<void()> task);

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Connection> connections_;
    bool stopping_ = false;
    std::thread watchdog_;
};

}  // namespace furnish::server
