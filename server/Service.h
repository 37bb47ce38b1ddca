#pragma once

#include "server/Clock.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace furnish::server {

struct Options {
    std::string dataDir;  // database, pictures, model bundles, certificates, outbox
    // "sqlite:PATH" or "postgresql://…" (DatabasePool::Open); empty: sqlite:DATADIR/furnish.db.
    std::string database;
    std::string listenHost = "127.0.0.1";
    int port = 0;  // 0 picks a free port
    // The address the app reaches the service at when that is not the listener's own, such as
    // a balancer in front of several services ("https://host:port"); empty: the listener's.
    std::string publicOrigin;
    std::string secretKey = "Fn-Demo-Key-2026";  // key text of the app's password digest
    std::string defaultToken = "ZnVybmlzaC1zaWduZWQtb3V0LWRlZmF1bHQtdG9rZW4=";  // the app's signed-out token
    std::string demoAssetsDir;        // <Code>.bundle and <Code>.png; placeholders where missing
    std::string catalogueFile;        // empty: the built-in demo catalogue
    bool reseed = false;              // rebuild the demo data even if the folder has it already
    int passwordIterations = 310000;  // PBKDF2-HMAC-SHA256 rounds for stored passwords
    int maxConnections = 2048;        // served at once, each on a thread of its own (Connections.h)
    // A request (TLS handshake, headers and body) must arrive whole within this time of the
    // connection's start or of the last answer on it; a client that trickles is cut off.
    std::chrono::milliseconds requestTime{std::chrono::seconds(60)};
    // An answer must be written within this time of its request, plus a second for every
    // minAnswerRate bytes of a file answer written so far (a large model to a slow phone).
    std::chrono::milliseconds answerTime{std::chrono::seconds(120)};
    std::size_t minAnswerRate = 16 * 1024;
    std::chrono::seconds tokenLifetime{std::chrono::hours(24 * 7)};
    // How long a token found valid is taken on trust before it is read from the database again.
    // A refresh or password change through this service ends it here at once; through another
    // service on the same database, at the latest this much later. Zero reads it every time.
    std::chrono::milliseconds tokenCacheTime{std::chrono::seconds(1)};
    std::shared_ptr<const Clock> clock;         // null: the system clock
    std::function<void(std::string_view)> log;  // null: standard error
    bool logRequests = false;
    // three.js as Debian's libjs-three installs it, for the share page's 3D view; empty or
    // missing, the page shows the picture and the furniture list only.
    std::string threeJsDir = "/usr/share/javascript/three";
};

// The values the app's service settings take; also written to DIR/endpoints.json.
struct Endpoints {
    std::string UserIP;
    std::string ArIP;
    std::string VerificationIP;
    std::string PicIP;
    std::string PictureService;
    std::string CAFile;
    int port = 0;
    std::string serverKeySha256;  // Base64 SPKI hash of the server certificate, for pinning clients

    std::string ToJson() const;
};

struct StartResult {
    bool ok = false;
    std::string error;
    Endpoints endpoints;
};

// The reference seller service: user and mall, AR model and picture services under one HTTPS
// origin. Start() returns once the port is bound and accepting; Stop() joins every thread.
class Service {
public:
    explicit Service(Options options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    StartResult Start();
    void Stop();
    bool IsRunning() const;

    // Answers one request in this process as the listener would, for replays and fuzzing of
    // whole requests. Only after a successful Start().
    void Dispatch(const httplib::Request& request, httplib::Response& response);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace furnish::server
