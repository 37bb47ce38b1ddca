/*
 * Gives each test a running service with its own data folder and database, and the helpers to use
 * it as a client would. SetUp fills the options, lets Configure change them, starts the service,
 * and only then builds the client from the endpoints it reports. The helpers stack up: Register
 * asks for a code through SendCode, reads it from the outbox with LastCode and ends in SignIn, all
 * by way of Get and Post. Service log lines are collected in log_ under logMutex_.
 */
#include "tests/server/ServiceTest.h"

#include "server/Crypto.h"
#include "tests/server/TestDatabase.h"

#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace furnish::server::test {

void ServiceTest::SetUp() {
    // Skipping returns from SetUp here, but GoogleTest still calls TearDown, which therefore copes
    // with a missing client, service and folder.
    if (std::string missing = PostgresqlMissing(); !missing.empty()) GTEST_SKIP() << missing;
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/furnish-server-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir_ = pattern;
    Options options;
    options.dataDir = dataDir_;
    options.passwordIterations = 1000;
    options.clock = clock_;
    // The fixture keeps the name as well, so DatabaseLocation leads tests to the database the
    // service uses.
    options.database = database_ = NewTestDatabase();
    // The callback uses log_ and logMutex_, which are declared after service_ and so destroyed
    // before it. TearDown calls Stop while they still exist.
    options.log = [this](std::string_view line) {
        std::lock_guard lock(logMutex_);
        log_.emplace_back(line);
    };
    // Runs after the defaults and before the service is built, so an override can replace any
    // option set above.
    Configure(options);
    service_ = std::make_unique<Service>(options);
    StartResult started = service_->Start();
    ASSERT_TRUE(started.ok) << started.error;
    endpoints_ = started.endpoints;
    client_ = std::make_unique<HttpsClient>(endpoints_.CAFile);
}

// Undoes SetUp in reverse: client, service, then the folder. The error_code overload keeps a
// failed removal from throwing.
void ServiceTest::TearDown() {
    client_.reset();
    if (service_) service_->Stop();
    std::error_code ec;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

// Invalid JSON yields a discarded value instead of an exception; it is not an object, so
// ExpectSuccess and ExpectRefused report it.
Json ServiceTest::Get(const std::string& url) {
    HttpReply reply = client_->Get(url);
    EXPECT_EQ(reply.status, 200) << url << " " << reply.error << " " << reply.body;
    return Json::parse(reply.body, nullptr, false);
}

Json ServiceTest::Post(const std::string& url, const std::string& body) {
    HttpReply reply = client_->Post(url, body);
    EXPECT_EQ(reply.status, 200) << url << " " << reply.error << " " << reply.body;
    return Json::parse(reply.body, nullptr, false);
}

// Takes the key from default Options, so a Configure override that sets another secretKey is not
// seen here.
std::string ServiceTest::Digest(const std::string& password) const {
    return PasswordDigest(Options{}.secretKey, password);
}

// The counter is raised first, so the first number is 13900001001. Each test has its own fixture
// object and starts again from there.
std::string ServiceTest::NewPhone() {
    return "1390000" + std::to_string(1000 + ++phoneCounter_);
}

// Reads the whole outbox and keeps the last match, so a newer code replaces an older one. Without
// a match or without the file the result is empty.
std::string ServiceTest::LastCode(const std::string& phone) const {
    std::ifstream outbox(dataDir_ + "/sms-outbox.jsonl");
    std::string line;
    std::string code;
    while (std::getline(outbox, line)) {
        Json entry = Json::parse(line);
        if (entry["PhoneNo"] == phone) code = entry["Code"];
    }
    return code;
}

std::string ServiceTest::SendCode(const std::string& phone) {
    Json reply = Get(endpoints_.VerificationIP + "/api/BaseData/GetSmsCode?phoneNo=" + phone);
    ExpectSuccess(reply);
    return LastCode(phone);
}

std::string ServiceTest::Register(const std::string& phone, const std::string& password) {
    std::string code = SendCode(phone);
    Json body = {{"UserAccount", phone}, {"Password", Digest(password)}, {"PhoneNo", phone}};
    ExpectSuccess(Post(User("Api/ApiUser/RegisterCustomer?RandomCode=" + code), body.dump()));
    return SignIn(phone, password);
}

std::string ServiceTest::SignIn(const std::string& phone, const std::string& password) {
    Json body = {{"UserAccount", phone}, {"Password", Digest(password)}};
    Json reply = Post(User("Api/ApiUser/Login"), body.dump());
    ExpectSuccess(reply);
    return reply["Data"].value("Token", "");
}

// Tests send Id "0" to create a plan; the reply carries the Id it was given.
std::string ServiceTest::SubmitPlan(const std::string& token, const Json& plan) {
    Json reply = Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token), plan.dump());
    ExpectSuccess(reply);
    return reply["Data"].value("Id", "");
}

// Takes two steps: the service first hands out the project code and picture token, and the upload
// address is built from them.
std::string ServiceTest::UploadPicture(const std::string& token, const std::vector<unsigned char>& bytes) {
    Json parameters = Get(Ar("api/BaseData/GetPictureServiceToken?Token=" + token));
    ExpectSuccess(parameters);
    std::string url = endpoints_.PictureService + "api/Picture/UploadPicture?ProjectCode=" +
                      parameters["Data"]["projectCode"].get<std::string>() +
                      "&Token=" + parameters["Data"]["pictureToken"].get<std::string>();
    Json reply = Post(url, Json{{"base64img", Base64(bytes)}}.dump());
    ExpectSuccess(reply);
    return reply["Data"].value("PictureName", "");
}

std::vector<unsigned char> ServiceTest::SolidPng(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3), 0x80);
    std::vector<unsigned char> png;
    // A lambda without captures converts to the C callback type, so the output vector travels
    // through the context pointer.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            out->insert(out->end(), static_cast<unsigned char*>(data),
                        static_cast<unsigned char*>(data) + size);
        },
        &png, width, height, 3, pixels.data(), width * 3);
    return png;
}

std::string ServiceTest::Base64(const std::vector<unsigned char>& bytes) {
    return Base64Encode(bytes);
}

// The defaults -1 and "?" make a missing field fail instead of passing as success. The ASSERT
// leaves only this function; the caller continues.
void ExpectSuccess(const Json& reply) {
    ASSERT_TRUE(reply.is_object()) << reply;
    EXPECT_EQ(reply.value("ReturnCode", -1), 0) << reply.dump();
    EXPECT_EQ(reply.value("ErrorMessage", "?"), "") << reply.dump();
}

// A refusal must carry a numeric code other than 0, the exact message, and a Data field that is
// present and empty: the default "?" makes a missing one fail.
void ExpectRefused(const Json& reply, const std::string& message) {
    ASSERT_TRUE(reply.is_object()) << reply;
    ASSERT_TRUE(reply.contains("ReturnCode") && reply["ReturnCode"].is_number()) << reply.dump();
    EXPECT_NE(reply["ReturnCode"].get<int>(), 0) << reply.dump();
    EXPECT_EQ(reply.value("ErrorMessage", ""), message) << reply.dump();
    EXPECT_EQ(reply.value("Data", "?"), "") << reply.dump();
}

}  // namespace furnish::server::test
