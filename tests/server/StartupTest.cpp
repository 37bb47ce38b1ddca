#include "tests/server/ServiceTest.h"
#include "tests/server/TestDatabase.h"

#include <sys/stat.h>

#include <filesystem>

namespace furnish::server::test {
namespace {

class StartupTest : public ServiceTest {};

unsigned Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// A second service on a port in use must not start (and take part of the first one's
// connections): it says why, and the first one goes on answering.
TEST_F(StartupTest, ASecondServiceOnAPortInUseRefusesToStart) {
    char pattern[] = "/tmp/furnish-server-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Options options;
    options.dataDir = pattern;
    options.passwordIterations = 1000;
    options.port = endpoints_.port;
    Service second(options);
    StartResult started = second.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("already in use"), std::string::npos) << started.error;
    EXPECT_FALSE(second.IsRunning());
    for (int i = 0; i < 20; ++i)
        ExpectSuccess(Get(Ar("api/BaseData/GetAgreement")));
    second.Stop();
    std::filesystem::remove_all(pattern);
}

// The data folder and the database's files are the owner's only, also where a folder was made
// readable for everyone before.
TEST_F(StartupTest, TheDataFolderAndTheDatabaseAreTheOwnersOnly) {
    if (OnPostgresql()) GTEST_SKIP() << "the SQLite file's modes";
    Register(NewPhone());  // writes, so that the WAL file exists
    for (const char* name : {"", "/furnish.db", "/furnish.db-wal", "/furnish.db-shm"})
        EXPECT_EQ(Mode(dataDir_ + name) & 077, 0u) << dataDir_ + name;

    service_->Stop();
    ::chmod(dataDir_.c_str(), 0755);
    ::chmod((dataDir_ + "/furnish.db").c_str(), 0644);
    Options options;
    options.dataDir = dataDir_;
    options.passwordIterations = 1000;
    Service again(options);
    ASSERT_TRUE(again.Start().ok);
    EXPECT_EQ(Mode(dataDir_), 0700u);
    EXPECT_EQ(Mode(dataDir_ + "/furnish.db"), 0600u);
}

}  // namespace
}  // namespace furnish::server::test

namespace furnish::server::test {
namespace {

// A database the service cannot use stops the start with a reason, and never repeats the
// location (a URI may carry a password).
TEST(DatabaseLocationTest, AnUnusableDatabaseStopsTheStartWithTheReason) {
    struct Case {
        const char* location;
        const char* reason;
    } cases[] = {
        {"mysql://furnish:secret@db/furnish", "unknown kind of database"},
        {"furnish.db", "unknown kind of database"},
        {"postgresql:///furnish?host=/nonexistent-socket-folder&password=secret", "postgresql: "},
        {"sqlite:/nonexistent-folder/furnish.db", "/nonexistent-folder/furnish.db"},
    };
    for (const Case& c : cases) {
        char pattern[] = "/tmp/furnish-server-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Options options;
        options.dataDir = pattern;
        options.database = c.location;
        options.log = [](std::string_view) {};
        Service service(options);
        StartResult started = service.Start();
        EXPECT_FALSE(started.ok) << c.location;
        EXPECT_NE(started.error.find(c.reason), std::string::npos) << c.location << ": " << started.error;
        EXPECT_EQ(started.error.find("secret"), std::string::npos) << started.error;
        std::filesystem::remove_all(pattern);
    }
}

}  // namespace
}  // namespace furnish::server::test
