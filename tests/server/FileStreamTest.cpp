// Model bundles, the bundle set and pictures are answered from their files while the connection
// takes them: exact bytes, ranges as before, slow clients and clients that leave halfway.
#include "tests/server/ServiceTest.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace furnish::server::test {
namespace {

namespace fs = std::filesystem;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Resident memory of this process (the service runs in it).
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Descriptors of this process open on `path`.
int OpenDescriptors(const std::string& path) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) == path) ++count;
    }
    return count;
}

// A download compared with the expected bytes as it arrives, keeping none of them (so that this
// process's memory shows the service's); `onPiece` sees the count so far and returns false to
// hang up.
struct Download {
    const std::string* expected = nullptr;
    std::size_t received = 0;
    bool same = true;
    std::function<bool(std::size_t)> onPiece;
    long status = 0;
    CURLcode result = CURLE_OK;
    int receiveBuffer = 0;  // SO_RCVBUF, so that little waits in the kernel; 0: the system's

    bool Exact() const { return same && received == expected->size(); }

    static size_t Take(char* data, size_t size, size_t count, void* self) {
        auto* download = static_cast<Download*>(self);
        const std::size_t length = size * count;
        if (download->received + length > download->expected->size() ||
            download->expected->compare(download->received, length, data, length) != 0)
            download->same = false;
        download->received += length;
        if (download->onPiece && !download->onPiece(download->received)) return 0;
        return length;
    }

    void Run(const std::string& url, const std::string& caFile, curl_off_t bytesPerSecond = 0) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Take);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        if (bytesPerSecond > 0) curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, bytesPerSecond);
        if (receiveBuffer > 0) {
            curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &receiveBuffer);
            curl_easy_setopt(
                curl, CURLOPT_SOCKOPTFUNCTION, +[](void* size, curl_socket_t socket, curlsocktype) {
                    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, size, sizeof(int));
                    return static_cast<int>(CURL_SOCKOPT_OK);
                });
        }
        result = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
    }
};

class FileStreamTest : public ServiceTest {
protected:
    std::string BundleFile() const { return dataDir_ + "/models/sofa-nordic-3.bundle"; }
    std::string BundleUrl() const { return Ar("Models/Android/sofa-nordic-3.bundle"); }
};

TEST_F(FileStreamTest, FilesArriveByteExactWholeAndByRange) {
    Json detail = Get(Ar("Api/VRModel/GetDetail?Id=sofa-nordic-3&Token=" + defaultToken_));
    const std::string picture = detail["Data"]["PictureName"];
    fs::create_directories(dataDir_ + "/assetbundles");
    struct Case {
        std::string file;
        std::string url;
        std::string contentType;
        std::size_t size;
    };
    // Sizes around the reading piece (64 KB), and an empty file.
    const Case cases[] = {
        {BundleFile(), BundleUrl(), "application/octet-stream", 3 * 1024 * 1024 + 17},
        {BundleFile(), BundleUrl(), "application/octet-stream", 64 * 1024},
        {BundleFile(), BundleUrl(), "application/octet-stream", 1},
        {BundleFile(), BundleUrl(), "application/octet-stream", 0},
        {dataDir_ + "/assetbundles/AssetBundles", Ar("AssetBundles/AssetBundles"), "application/octet-stream",
         200 * 1000},
        {dataDir_ + "/pictures/" + picture, endpoints_.PicIP + picture, "image/png", 700 * 1000},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " " + std::to_string(c.size));
        const std::string bytes = RandomBytes(c.size, seed++);
        WriteFile(c.file, bytes);
        HttpReply whole = client_->Get(c.url);
        EXPECT_EQ(whole.status, 200);
        EXPECT_EQ(whole.contentType, c.contentType);
        EXPECT_TRUE(whole.body == bytes) << whole.body.size() << " of " << bytes.size() << " bytes";
        if (c.size < 2000) continue;
        // A single range is answered with exactly those bytes, as from memory before.
        CURL* curl = curl_easy_init();
        std::string part;
        curl_easy_setopt(curl, CURLOPT_URL, c.url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, endpoints_.CAFile.c_str());
        curl_easy_setopt(curl, CURLOPT_RANGE, "1000-1999");
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
                static_cast<std::string*>(out)->append(data, size * count);
                return size * count;
            });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &part);
        ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        EXPECT_EQ(status, 206);
        EXPECT_TRUE(part == bytes.substr(1000, 1000));
    }
    // A file the database knows but that is gone is a 404, as before.
    fs::remove(BundleFile());
    EXPECT_EQ(client_->Get(BundleUrl()).status, 404);
}

TEST_F(FileStreamTest, ASlowClientGetsTheFileItBeganWithoutTheServiceHoldingIt) {
    const std::size_t size = 24 * 1024 * 1024;
    const std::string bytes = RandomBytes(size, 7);
    WriteFile(BundleFile(), bytes);
    const std::string next = RandomBytes(size, 8);
    const std::size_t before = ResidentBytes();
    std::size_t growthHalfway = 0;
    bool replaced = false;
    Download download;
    download.expected = &bytes;
    download.onPiece = [&](std::size_t received) {
        if (!replaced && received >= size / 2) {
            growthHalfway = ResidentBytes() - std::min(before, ResidentBytes());
            // A seller publishes a new version while this download is half done.
            std::string temp = BundleFile() + ".new";
            WriteFile(temp, next);
            fs::rename(temp, BundleFile());
            replaced = true;
        }
        return true;
    };
    download.Run(BundleUrl(), endpoints_.CAFile, 32 * 1024 * 1024);
    EXPECT_EQ(download.result, CURLE_OK) << curl_easy_strerror(download.result);
    EXPECT_EQ(download.status, 200);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(download.Exact()) << download.received << " bytes";
    // A file read whole into memory would show here as its size at least.
    EXPECT_LT(growthHalfway, size / 4) << "resident memory grew by " << growthHalfway << " bytes";
    EXPECT_TRUE(client_->Get(BundleUrl()).body == next);
}

TEST_F(FileStreamTest, AClientThatLeavesHalfwayLetsGoOfTheFile) {
    const std::size_t size = 16 * 1024 * 1024;
    const std::string bytes = RandomBytes(size, 9);
    WriteFile(BundleFile(), bytes);
    Download download;
    download.expected = &bytes;
    download.onPiece = [&](std::size_t received) { return received < size / 2; };
    download.Run(BundleUrl(), endpoints_.CAFile, 16 * 1024 * 1024);
    EXPECT_EQ(download.result, CURLE_WRITE_ERROR);
    // The serving thread notices the closed connection and closes the file.
    const std::string file = fs::canonical(BundleFile()).string();
    for (int i = 0; i < 500 && OpenDescriptors(file) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OpenDescriptors(file), 0);
    EXPECT_TRUE(client_->Get(BundleUrl()).body == bytes);
}

// The watchdog once cut every answer that took over 120 s to write, so a large model to a slow
// phone never arrived. A file answer now has the time it needs while it moves at the minimum rate
// (here 1 s plus a second for every 4 MB written), and is cut off below it.
class SlowFileAnswerTest : public FileStreamTest {
protected:
    void Configure(Options& options) override {
        options.answerTime = std::chrono::seconds(1);
        options.minAnswerRate = 4 * 1024 * 1024;
    }
};

TEST_F(SlowFileAnswerTest, AFileAnswerGoesOnWhileItMovesAndIsCutOffBelowTheRate) {
    const std::size_t size = 16 * 1024 * 1024;
    const std::string bytes = RandomBytes(size, 11);
    WriteFile(BundleFile(), bytes);
    struct Case {
        curl_off_t bytesPerSecond;
        bool whole;
    };
    for (const Case c : {Case{8 * 1024 * 1024, true}, Case{512 * 1024, false}}) {
        SCOPED_TRACE(std::to_string(c.bytesPerSecond) + " bytes/s");
        Download download;
        download.expected = &bytes;
        download.receiveBuffer = 64 * 1024;
        download.Run(BundleUrl(), endpoints_.CAFile, c.bytesPerSecond);
        if (c.whole) {
            EXPECT_EQ(download.result, CURLE_OK) << curl_easy_strerror(download.result);
            EXPECT_TRUE(download.Exact()) << download.received << " bytes";
        } else {
            EXPECT_NE(download.result, CURLE_OK);
            EXPECT_LT(download.received, size);
        }
    }
    ExpectSuccess(Get(Ar("api/BaseData/GetAgreement")));
}

}  // namespace
}  // namespace furnish::server::test
