#pragma once

#include "server/Clock.h"
#include "server/Service.h"
#include "tests/server/HttpsClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace furnish::server::test {

using Json = nlohmann::ordered_json;

class ManualClock final : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override {
        return std::chrono::system_clock::time_point(std::chrono::seconds(seconds_.load()));
    }
    void Advance(std::chrono::seconds by) { seconds_ += by.count(); }

private:
    std::atomic<std::int64_t> seconds_{1767225600};  // 2026-01-01 00:00:00 UTC
};

// Starts the service in-process on a free loopback port in a new data folder, and talks to it
// through a verifying HTTPS client.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void Configure(Options&) {}

    std::string User(const std::string& path) const { return endpoints_.UserIP + path; }
    std::string Ar(const std::string& path) const { return endpoints_.ArIP + path; }

    // The envelope of a reply; the HTTP status must be 200.
    Json Get(const std::string& url);
    Json Post(const std::string& url, const std::string& body = {});

    std::string Digest(const std::string& password) const;
    std::string NewPhone();
    // Requests a code for phone and reads it from the outbox.
    std::string SendCode(const std::string& phone);
    std::string LastCode(const std::string& phone) const;
    std::string Register(const std::string& phone, const std::string& password = "pass1234");
    std::string SignIn(const std::string& phone, const std::string& password = "pass1234");
    std::string SubmitPlan(const std::string& token, const Json& plan);
    std::string UploadPicture(const std::string& token, const std::vector<unsigned char>& bytes);

    static std::vector<unsigned char> SolidPng(int width, int height);
    static std::string Base64(const std::vector<unsigned char>& bytes);

    std::string dataDir_;
    std::string database_;  // Options::database of the service (empty: SQLite in dataDir_)
    // The database's location for DatabasePool::Open, whichever the backend.
    std::string DatabaseLocation() const {
        return database_.empty() ? "sqlite:" + dataDir_ + "/furnish.db" : database_;
    }
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<Service> service_;
    Endpoints endpoints_;
    std::unique_ptr<HttpsClient> client_;
    std::vector<std::string> log_;
    std::mutex logMutex_;
    const std::string defaultToken_ = Options{}.defaultToken;
    int phoneCounter_ = 0;
};

void ExpectSuccess(const Json& reply);
void ExpectRefused(const Json& reply, const std::string& message);

}  // namespace furnish::server::test
