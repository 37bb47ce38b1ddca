#include "server/Service.h"

#include "server/AccountHandlers.h"
#include "server/BundleSetHandlers.h"
#include "server/CatalogueHandlers.h"
#include "server/Certificates.h"
#include "server/Connections.h"
#include "server/Crypto.h"
#include "server/DemoSeeder.h"
#include "server/PictureHandlers.h"
#include "server/PictureStore.h"
#include "server/PlanHandlers.h"
#include "server/Reply.h"
#include "server/Router.h"
#include "server/Schema.h"
#include "server/ServiceContext.h"
#include "server/Sessions.h"
#include "server/SmsCodes.h"
#include "server/TlsServer.h"
#include "server/WebPages.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace furnish::server {

namespace {

// The three services share one origin, each under its own base path. The app appends its paths
// to these bases by plain concatenation; the SMS-code path carries its own leading "/", so its
// base is the AR model base without the closing "/".
constexpr const char* kUserBase = "/user/";
constexpr const char* kArBase = "/ar/";
constexpr const char* kPicBase = "/pic/";
constexpr std::size_t kMaxPayload = 16 * 1024 * 1024;

bool WriteTextAtomically(const std::string& path, const std::string& text) {
    // A name of its own: services sharing a data folder write the same file at the same time.
    std::string temp = path + "." + RandomHex(6) + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// Makes `dataDir` accessible to its owner only, and an SQLite database file readable by the owner
// only (SQLite gives its WAL and shared-memory files the database's mode; existing ones are fixed
// too).
std::string KeepOwnerOnly(const std::string& dataDir, const std::string& database) {
    if (::chmod(dataDir.c_str(), 0700) != 0)
        return "cannot restrict the data folder " + dataDir + ": " + std::strerror(errno);
    if (database.empty()) return {};
    const int fd = ::open(database.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create " + database + ": " + std::strerror(errno);
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!restricted) return "cannot restrict " + database + ": " + std::strerror(errno);
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string path = database + suffix;
        if (::chmod(path.c_str(), 0600) != 0 && errno != ENOENT)
            return "cannot restrict " + path + ": " + std::strerror(errno);
    }
    return {};
}

// Why `host`:`port` cannot be listened on, for the error of a failed bind.
std::string BindError(const std::string& host, int port) {
    const int probe = ::socket(host.find(':') == std::string::npos ? AF_INET : AF_INET6, SOCK_STREAM, 0);
    std::string reason = "cannot listen on " + host + ":" + std::to_string(port);
    if (probe < 0) return reason;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (host.find(':') == std::string::npos) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr);
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr);
        length = sizeof *v6;
    }
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        if (errno == EADDRINUSE)
            reason += ": the port is already in use (is another service running on it?)";
        else
            reason += std::string(": ") + std::strerror(errno);
    }
    ::close(probe);
    return reason;
}

// The listening socket's options. cpp-httplib's default adds SO_REUSEPORT, with which a second
// service binds the same port and takes part of the first one's connections; SO_REUSEADDR alone
// lets a restart bind while old connections linger in TIME_WAIT, and refuses a port in use.
void ListenerOptions(socket_t sock) {
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

std::string Endpoints::ToJson() const {
    Json json;
    json["UserIP"] = UserIP;
    json["ArIP"] = ArIP;
    json["VerificationIP"] = VerificationIP;
    json["PicIP"] = PicIP;
    json["PictureService"] = PictureService;
    json["CAFile"] = CAFile;
    return json.dump();
}

struct Service::Impl {
    ServiceContext context;
    Sessions sessions{context};
    SmsCodes codes{context};
    PictureStore pictures{context};
    AccountHandlers account{context, sessions, codes, pictures};
    CatalogueHandlers catalogue{context, sessions};
    BundleSetHandlers bundleSet{context};
    PlanHandlers plans{context, sessions};
    PictureHandlers pictureHandlers{context, sessions, pictures};
    WebPages pages{context, sessions, pictures};
    Router router{context};
    std::unique_ptr<TlsServer> server;
    std::thread listener;
    std::atomic<bool> listenerDone{false};
    bool routesRegistered = false;

    StartResult Start();
    void Stop();
};

Service::Service(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->context.options = std::move(options);
    impl_->context.clock =
        impl_->context.options.clock ? impl_->context.options.clock : std::make_shared<SystemClock>();
}

Service::~Service() {
    Stop();
}

StartResult Service::Start() {
    if (IsRunning()) return StartResult{false, "the service is already running", {}};
    try {
        return impl_->Start();
    } catch (const std::exception& error) {
        impl_->Stop();
        return StartResult{false, error.what(), {}};
    }
}

void Service::Stop() {
    impl_->Stop();
}

void Service::Dispatch(const httplib::Request& request, httplib::Response& response) {
    impl_->router.Dispatch(request, response);
}

bool Service::IsRunning() const {
    return impl_->server && impl_->server->is_running();
}

StartResult Service::Impl::Start() {
    Options& options = context.options;
    if (options.dataDir.empty()) return StartResult{false, "no data folder given", {}};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(options.dataDir, ec);
    context.picturesDir = options.dataDir + "/pictures";
    context.modelsDir = options.dataDir + "/models";
    context.outboxFile = options.dataDir + "/sms-outbox.jsonl";
    fs::create_directories(context.picturesDir, ec);
    fs::create_directories(context.modelsDir, ec);
    if (ec)
        return StartResult{
            false, "cannot create the data folder " + options.dataDir + ": " + ec.message(), {}};
    // The database holds password and token hashes: the folder and the database's files are
    // the owner's alone, also where an earlier version left them readable to everyone.
    const std::string location =
        options.database.empty() ? "sqlite:" + options.dataDir + "/furnish.db" : options.database;
    if (std::string failed = KeepOwnerOnly(options.dataDir, DatabasePool::SqlitePath(location));
        !failed.empty())
        return StartResult{false, failed, {}};

    std::string host = options.listenHost.empty() ? "127.0.0.1" : options.listenHost;
    // A wildcard listener is reached on loopback from this machine.
    std::string publicHost = (host == "0.0.0.0" || host == "::") ? "127.0.0.1" : host;
    std::string error;
    std::optional<TlsFiles> tls;
    {
        // Services sharing a data folder make its certificates once, one at a time.
        const std::string lockFile = options.dataDir + "/tls.lock";
        const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
            return StartResult{false, "cannot create " + lockFile + ": " + std::strerror(errno), {}};
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
        tls = EnsureCertificates(options.dataDir + "/tls", publicHost, error);
        ::close(lock);
    }
    if (!tls) return StartResult{false, error, {}};

    context.pool = DatabasePool::Open(location);
    {
        auto db = context.pool->Acquire();
        // Services starting together on one database migrate and seed it once.
        SchemaLock lock(*db);
        MigrateSchema(*db);
        DemoSeeder seeder(context, pictures);
        if (options.reseed || !seeder.IsSeeded(*db)) seeder.Seed(*db);
        BundleSetHandlers::Seed(context, options.reseed);
    }
    context.writes = std::make_unique<GroupCommit>([this] { return context.pool->OpenConnection(); });

    std::string certFile = tls->certFile;
    std::string keyFile = tls->keyFile;
    server = std::make_unique<TlsServer>([certFile, keyFile](SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        SSL_CTX_set_info_callback(&ctx, Connections::TlsCallback);
        SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
        return SSL_CTX_use_certificate_chain_file(&ctx, certFile.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_check_private_key(&ctx) == 1;
    });
    if (!server->is_valid()) return StartResult{false, "cannot load the server certificate " + certFile, {}};

    ConnectionLimits limits;
    limits.maxConnections = static_cast<std::size_t>(std::max(1, options.maxConnections));
    limits.requestTime = options.requestTime;
    limits.answerTime = options.answerTime;
    limits.minAnswerRate = options.minAnswerRate;
    server->new_task_queue = [limits] { return new Connections(limits); };
    server->set_socket_options(ListenerOptions);
    server->set_payload_max_length(kMaxPayload);
    server->set_keep_alive_max_count(10000);
    server->set_tcp_nodelay(true);
    server->set_read_timeout(15);
    server->set_write_timeout(15);
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        Connections::RequestArrived();
        router.Dispatch(req, res);
    };
    server->RouteDirectly(dispatch);
    server->Get(".*", dispatch);
    server->Post(".*", dispatch);
    server->set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            context.Log("request failed: " + req.method + " " + req.path);
            SendRefusal(res, Refusal::Internal, "服务器繁忙，请稍后再试", 500);
        });
    // cpp-httplib calls its logger once an answer has been written.
    server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        Connections::AnswerWritten();
        // The path only: query strings carry tokens and codes.
        if (context.options.logRequests)
            context.Log(req.method + " " + req.path + " " + std::to_string(res.status));
    });

    int port = options.port;
    if (port == 0) {
        port = server->bind_to_any_port(host);
        if (port <= 0) return StartResult{false, "cannot bind " + host, {}};
    } else if (!server->bind_to_port(host, port)) {
        return StartResult{false, BindError(host, port), {}};
    }
    server->WidenBacklog(1024);

    const std::string listening = "https://" + publicHost + ":" + std::to_string(port);
    // Behind a balancer the app reaches the service at the balancer's address, which the
    // addresses in replies (share pages, pictures, the agreement) must name.
    context.origin = listening;
    if (!options.publicOrigin.empty()) {
        context.origin = options.publicOrigin;
        while (context.origin.ends_with('/'))
            context.origin.pop_back();
    }
    Endpoints& endpoints = context.endpoints;
    endpoints.UserIP = context.origin + kUserBase;
    endpoints.ArIP = context.origin + kArBase;
    endpoints.VerificationIP =
        context.origin + std::string(kArBase).substr(0, std::string(kArBase).size() - 1);
    endpoints.PicIP = context.origin + kPicBase + "Upload/Images/";
    endpoints.PictureService = context.origin + kPicBase;
    endpoints.CAFile = fs::absolute(tls->caFile).string();
    endpoints.port = port;
    endpoints.serverKeySha256 = tls->spkiSha256;

    if (!routesRegistered) {
        account.Register(router, kUserBase, kArBase);
        catalogue.Register(router, kArBase);
        bundleSet.Register(router, kArBase);
        plans.Register(router, kArBase);
        pictureHandlers.Register(router, kUserBase, kArBase, kPicBase);
        pages.Register(router, kArBase, kPicBase);
        routesRegistered = true;
    }

    if (!WriteTextAtomically(options.dataDir + "/endpoints.json", endpoints.ToJson() + "\n"))
        return StartResult{false, "cannot write " + options.dataDir + "/endpoints.json", {}};

    listenerDone = false;
    listener = std::thread([this] {
        server->listen_after_bind();
        listenerDone = true;
    });
    // Stop() only takes effect once the accept loop runs, so wait for it here.
    while (!server->is_running() && !listenerDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server->is_running()) return StartResult{false, "the accept loop did not start", {}};
    context.Log("listening on " + listening +
                (context.origin == listening ? std::string() : " for " + context.origin));
    return StartResult{true, {}, endpoints};
}

void Service::Impl::Stop() {
    if (server) server->stop();
    if (listener.joinable()) listener.join();
    server.reset();
    context.writes.reset();  // after the last request: it answers every job still queued
}

}  // namespace furnish::server
