// How the service's own TLS connection loop reads requests and writes answers, through a raw
// OpenSSL client that decides exactly which records go out when.
#include "tests/server/ServiceTest.h"

#include "server/TlsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace furnish::server::test {
namespace {

using namespace std::chrono_literals;

// One verified TLS connection to the service; each Send is one TLS record.
class RawTlsClient {
public:
    RawTlsClient(int port, const std::string& caFile) {
        ctx_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr);
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ssl_ = SSL_new(ctx_);
        SSL_set_fd(ssl_, socket_);
        SSL_set1_host(ssl_, "127.0.0.1");
        EXPECT_EQ(SSL_connect(ssl_), 1) << "the handshake failed";
    }
    ~RawTlsClient() {
        SSL_free(ssl_);
        ::close(socket_);
        SSL_CTX_free(ctx_);
    }
    RawTlsClient(const RawTlsClient&) = delete;
    RawTlsClient& operator=(const RawTlsClient&) = delete;

    // No more from this side: a TLS close_notify and the end of the stream, or (abrupt) the end of
    // the stream alone, as a client that dies or loses its network mid-request.
    void EndWriting(bool abrupt) {
        if (!abrupt) SSL_shutdown(ssl_);
        ::shutdown(socket_, SHUT_WR);
    }

    void Send(const std::string& bytes) {
        ASSERT_EQ(SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }

    // What one SSL_read gives within `timeout` (a record's plaintext at most), or "" when nothing came.
    std::string ReadOnce(std::chrono::milliseconds timeout) {
        if (SSL_pending(ssl_) == 0) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return {};
        }
        char buffer[32 * 1024];
        const int got = SSL_read(ssl_, buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

    // The next whole answer (framed by its Content-Length), or what came of it within `timeout`.
    std::string ReadAnswer(std::chrono::milliseconds timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::size_t headersEnd = pending_.find("\r\n\r\n");
            if (headersEnd != std::string::npos) {
                const std::size_t at = pending_.find("Content-Length: ");
                const std::size_t length =
                    at < headersEnd ? std::stoul(pending_.substr(at + 16)) : std::size_t{0};
                if (pending_.size() >= headersEnd + 4 + length) {
                    std::string answer = pending_.substr(0, headersEnd + 4 + length);
                    pending_.erase(0, answer.size());
                    return answer;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left <= 0ms) return std::exchange(pending_, {});
            const std::string got = ReadOnce(left);
            if (got.empty()) return std::exchange(pending_, {});
            pending_ += got;
        }
    }

private:
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    int socket_ = -1;
    std::string pending_;
};

class ConnectionTest : public ServiceTest {
protected:
    std::string LoginBody() const {
        return Json{{"UserAccount", "13800138000"}, {"Password", Digest("demo1234")}}.dump();
    }
    static std::string Headers(const std::string& method, const std::string& path, std::size_t length,
                               const std::string& extra = {}) {
        return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
               (length
                    ? "Content-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n"
                    : std::string()) +
               extra + "\r\n";
    }
    static void ExpectSignedIn(const std::string& answer) {
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_NE(answer.find("\"ReturnCode\":0"), std::string::npos) << answer;
        EXPECT_NE(answer.find("\"Token\""), std::string::npos) << answer;
    }
};

// The status line, headers and body of a small answer leave in one record (one write, one
// segment): the client reads all of it at once.
TEST_F(ConnectionTest, ASmallAnswerArrivesInOneRecord) {
    RawTlsClient client(endpoints_.port, endpoints_.CAFile);
    const std::string body = LoginBody();
    client.Send(Headers("POST", "/user/Api/ApiUser/Login", body.size()) + body);
    const std::string first = client.ReadOnce(5s);
    ASSERT_NE(first.find("\r\n\r\n"), std::string::npos) << first;
    const std::size_t length = std::stoul(first.substr(first.find("Content-Length: ") + 16));
    EXPECT_EQ(first.size(), first.find("\r\n\r\n") + 4 + length) << first;
    ExpectSignedIn(first);
}

// Requests sent back to back, in one record and in records right behind each other, are each
// answered in turn on the same connection; one whose body follows its headers in later records
// (after pauses) is read whole.
TEST_F(ConnectionTest, RequestsInOneRecordAndARequestSplitOverRecordsAreAnswered) {
    RawTlsClient client(endpoints_.port, endpoints_.CAFile);
    const std::string body = LoginBody();
    const std::string login = Headers("POST", "/user/Api/ApiUser/Login", body.size()) + body;
    client.Send(Headers("GET", "/ar/api/BaseData/GetAgreement", 0) + login);
    client.Send(login);  // a second record right behind the first
    const std::string agreement = client.ReadAnswer();
    EXPECT_EQ(agreement.rfind("HTTP/1.1 200", 0), 0u) << agreement;
    EXPECT_NE(agreement.find("\"ReturnCode\":0"), std::string::npos) << agreement;
    ExpectSignedIn(client.ReadAnswer());
    ExpectSignedIn(client.ReadAnswer());

    client.Send(Headers("POST", "/user/Api/ApiUser/Login", body.size()));
    std::this_thread::sleep_for(300ms);
    client.Send(body.substr(0, 10));
    std::this_thread::sleep_for(100ms);
    client.Send(body.substr(10));
    ExpectSignedIn(client.ReadAnswer());
}

// A client that asks to be told before it sends its body hears "100 Continue" at once (not after
// the answer, which would leave it waiting for its own time-out), then gets its answer.
TEST_F(ConnectionTest, AContinueIsSentBeforeTheBodyIsAwaited) {
    RawTlsClient client(endpoints_.port, endpoints_.CAFile);
    const std::string body = LoginBody();
    client.Send(Headers("POST", "/user/Api/ApiUser/Login", body.size(), "Expect: 100-continue\r\n"));
    EXPECT_EQ(client.ReadOnce(2s), "HTTP/1.1 100 Continue\r\n\r\n");
    client.Send(body);
    ExpectSignedIn(client.ReadAnswer());
}

// Bodies of other forms than a plain Content-Length (chunked here) are read by the library, and
// answered the same.
TEST_F(ConnectionTest, AChunkedBodyIsAnsweredToo) {
    RawTlsClient client(endpoints_.port, endpoints_.CAFile);
    const std::string body = LoginBody();
    std::ostringstream size;
    size << std::hex << body.size();
    client.Send(Headers("POST", "/user/Api/ApiUser/Login", 0,
                        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n") +
                size.str() + "\r\n" + body + "\r\n0\r\n\r\n");
    ExpectSignedIn(client.ReadAnswer());
}

// A request cut off after any of its bytes, in its headers or its body, by a client that says
// goodbye or one that just goes: nothing is handled on a part of a request (a body cut short is
// at most refused with 400) and the connection is closed; the service answers whole requests
// afterwards.
TEST_F(ConnectionTest, ARequestCutAfterAnyByteIsNeverHandled) {
    const std::string body = LoginBody();
    const std::string login = Headers("POST", "/user/Api/ApiUser/Login", body.size()) + body;
    for (bool abrupt : {false, true}) {
        for (std::size_t cut = 1; cut < login.size(); ++cut) {
            RawTlsClient client(endpoints_.port, endpoints_.CAFile);
            client.Send(login.substr(0, cut));
            client.EndWriting(abrupt);
            const std::string answer = client.ReadAnswer(5s);
            EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 400", 0) == 0)
                << (abrupt ? "abrupt" : "close_notify") << " cut after " << cut << " of " << login.size()
                << " bytes: " << answer;
        }
    }
    RawTlsClient client(endpoints_.port, endpoints_.CAFile);
    client.Send(login);
    ExpectSignedIn(client.ReadAnswer());
}

// Between requests the service waits for the next one for the keep-alive time (5 s), then
// closes the connection; one that is about to be used again stays open meanwhile.
TEST_F(ConnectionTest, AnIdleConnectionIsClosedAfterTheKeepAliveTime) {
    RawTlsClient client(endpoints_.port, endpoints_.CAFile);
    const std::string body = LoginBody();
    const std::string login = Headers("POST", "/user/Api/ApiUser/Login", body.size()) + body;
    client.Send(login);
    ExpectSignedIn(client.ReadAnswer());
    std::this_thread::sleep_for(3s);
    client.Send(login);
    ExpectSignedIn(client.ReadAnswer());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReadOnce(12s), "");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 4s);
    EXPECT_LT(waited, 10s) << "the idle connection was not closed";
}

// The connection loop with a server's keep-alive time set short: 0 s closes a connection as soon as
// it has answered unless the next request is already there, 1 s after a second of silence; a
// request within the time is answered on the same connection.
class ShortKeepAliveTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const testsupport::ServerCertificate certificate = authority_.IssueServerCertificate("server");
        const std::string cert = certificate.certFile.string(), key = certificate.keyFile.string();
        server_ = std::make_unique<TlsServer>([cert, key](SSL_CTX& ctx) {
            return SSL_CTX_use_certificate_chain_file(&ctx, cert.c_str()) == 1 &&
                   SSL_CTX_use_PrivateKey_file(&ctx, key.c_str(), SSL_FILETYPE_PEM) == 1;
        });
        ASSERT_TRUE(server_->is_valid());
        server_->set_keep_alive_timeout(GetParam());
        server_->set_read_timeout(5);
        server_->Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
    void TearDown() override {
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    static std::string Ping() { return "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

    testsupport::TempDir folder_;
    testsupport::TestCertificateAuthority authority_{folder_.Path(), "keep-alive"};
    std::unique_ptr<TlsServer> server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_P(ShortKeepAliveTest, AnIdleConnectionIsClosedAfterTheServersKeepAliveTime) {
    const auto keepAlive = std::chrono::seconds(GetParam());
    RawTlsClient client(port_, authority_.CaFile().string());
    client.Send(Ping());
    EXPECT_EQ(client.ReadAnswer().rfind("HTTP/1.1 200", 0), 0u);
    if (GetParam() > 0) {
        std::this_thread::sleep_for(keepAlive / 3);
        client.Send(Ping());
        EXPECT_EQ(client.ReadAnswer().rfind("HTTP/1.1 200", 0), 0u) << "a request within the time";
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReadOnce(6s), "");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, keepAlive * 8 / 10);
    EXPECT_LT(waited, keepAlive + 2s) << "the idle connection was not closed";
}

INSTANTIATE_TEST_SUITE_P(KeepAlive, ShortKeepAliveTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("ClosesAtOnce")
                                                    : std::string("ClosesAfterOneSecond");
                         });

}  // namespace
}  // namespace furnish::server::test
