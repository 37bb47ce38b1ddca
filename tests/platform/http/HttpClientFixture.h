#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/MainThreadQueue.h"
#include "platform/http/HttpClient.h"
#include "tests/support/FrameLoop.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"

// A loopback HTTPS server whose certificate the client trusts, and a client on a test-owned
// main-thread queue. Tests add handlers to `server` and then call StartServer().
class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
        : ca(dir.Path(), "trusted"),
          server(std::make_unique<testsupport::LoopbackHttpsServer>(ca.IssueServerCertificate("server"))) {}

    void TearDown() override {
        // Clients first, so that their idle connections close before the server stops.
        client.reset();
        server->Stop();
    }

    void StartServer() {
        server->Start();
        client = std::make_unique<platform::HttpClient>(queue, ClientOptions());
    }

    platform::HttpClient::Options ClientOptions() const {
        platform::HttpClient::Options options;
        options.caFile = ca.CaFile().string();
        return options;
    }

    std::shared_ptr<platform::HttpRequest> Get(const std::string& url) {
        platform::HttpRequestSpec spec;
        spec.url = url;
        return client->Send(std::move(spec));
    }

    // Runs frames until `request` is done; fails the test if that takes too long.
    void Await(const platform::HttpRequest& request) {
        ASSERT_TRUE(testsupport::RunFramesUntil(queue, [&] { return request.IsDone(); }))
            << "request to " << request.Url() << " did not complete";
    }

    testsupport::TempDir dir;
    testsupport::TestCertificateAuthority ca;
    std::unique_ptr<testsupport::LoopbackHttpsServer> server;
    platform::MainThreadQueue queue;
    std::unique_ptr<platform::HttpClient> client;
};
