#include "tests/server/ServiceTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace furnish::server::test {
namespace {

class SlowClientTest : public ServiceTest {
protected:
    void Configure(Options& options) override { options.requestTime = std::chrono::seconds(1); }

    // A TCP connection to the service that sends nothing until told to.
    int Connect() const {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(endpoints_.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }
};

// Connections that send nothing, held open by clients that went away or never meant to talk,
// each used to hold one of the service's threads until its read time-out (15 s): a few dozen of
// them stalled every other client. Others are answered while they are open.
TEST_F(SlowClientTest, IdleConnectionsDoNotHoldOthersUp) {
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(Connect());
    // Well below the 15 s for which each idle connection would hold a thread.
    HttpsClient impatient(endpoints_.CAFile, 5);
    for (int i = 0; i < 5; ++i) {
        HttpReply reply = impatient.Get(Ar("api/BaseData/GetAgreement"));
        EXPECT_EQ(reply.status, 200) << reply.error;
    }
    for (int socket : idle)
        ::close(socket);
}

// A client that sends its request a byte at a time never ran into the per-read time-out; its
// connection is now closed once the request has taken longer than the service allows.
TEST_F(SlowClientTest, AClientThatTricklesItsRequestIsCutOff) {
    const int socket = Connect();
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    // The first bytes of a TLS handshake record, one every 200 ms, for at most 6 s.
    const unsigned char hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03};
    for (std::size_t i = 0; !closed && std::chrono::steady_clock::now() - start < std::chrono::seconds(6);
         ++i) {
        if (i < sizeof hello) ::send(socket, &hello[i], 1, MSG_NOSIGNAL);
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, 200) > 0) {
            char byte;
            closed = ::recv(socket, &byte, 1, 0) <= 0;
        }
    }
    EXPECT_TRUE(closed) << "the trickling connection was still open after 6 s";
    ::close(socket);
    // The service goes on answering.
    ExpectSuccess(Get(Ar("api/BaseData/GetAgreement")));
}

}  // namespace
}  // namespace furnish::server::test
