/*
 * Shares a plan and checks the page that a real headless Chromium renders from the link, then
 * checks the service's request log. The share call needs the id and the picture name that the
 * submit and upload calls return, so those come first. Request logging is switched on because the
 * last checks look there for the browser's own fetches.
 */
#include "tests/server/ServiceTest.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace furnish::server::test {
namespace {

class SharePageTest : public ServiceTest {
protected:
    void Configure(Options& options) override { options.logRequests = true; }

    // The page as headless Chromium renders it, trusting only this service's certificate key.
    std::string DumpDom(const std::string& url) {
        // mkdtemp overwrites the X characters in place, so this must be a writable array. A fresh
        // profile keeps one run's state out of the next.
        char profile[] = "/tmp/furnish-chromium-XXXXXX";
        if (!mkdtemp(profile)) return {};
        // timeout bounds how long a hung browser can hold up the read loop below. Chromium will
        // not run as root with its sandbox on, hence the geteuid test.
        std::string command =
            "timeout 90 /usr/bin/chromium --headless --disable-gpu --no-first-run "
            "--disable-background-networking --disable-component-update --disable-sync "
            "--user-data-dir=" +
            std::string(profile) + " --ignore-certificate-errors-spki-list=" + endpoints_.serverKeySha256 +
            (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom '" + url + "' 2>/dev/null";
        std::string dom;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
                dom.append(buffer, read);
            pclose(pipe);
        }
        std::error_code ec;
        std::filesystem::remove_all(profile, ec);
        return dom;
    }

    // Compares whole entries, so method, path and status must all match.
    bool Logged(const std::string& line) {
        std::lock_guard lock(logMutex_);
        for (const std::string& entry : log_)
            if (entry == line) return true;
        return false;
    }
};

TEST_F(SharePageTest, ChromiumShowsThePlansPictureAndFurnitureList) {
    if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    std::string phone = NewPhone();
    std::string token = Register(phone);
    std::string copy =
        R"({"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"})";
    // Each Config is a JSON array kept as a string, with one object per placed copy: one sofa and
    // two chairs, so the page should show counts of 1 and 2 and a total of 3.
    Json plan{{"ProgramName", "我的客厅"},
              {"UserName", phone},
              {"PhoneNo", phone},
              {"Id", "0"},
              {"listModel",
               Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", "[" + copy + "]"}},
                            {{"ModelId", "chair-dining-wood"}, {"Config", "[" + copy + "," + copy + "]"}}})}};
    std::string id = SubmitPlan(token, plan);
    std::string picture = UploadPicture(token, SolidPng(320, 200));
    Json card = Post(Ar("api/BaseData/GenerateShareInfo?Token=" + token),
                     Json{{"ProgramId", id}, {"ProgramPicture", picture}}.dump());
    ExpectSuccess(card);

    std::string dom = DumpDom(card["Data"]["Url"]);
    // An empty DOM, as when mkdtemp or popen fails, stops the test here.
    ASSERT_NE(dom.find("id=\"plan-name\">我的客厅</h1>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("id=\"plan-picture\" src=\"/pic/Upload/Images/" + picture + "\""), std::string::npos)
        << dom;
    EXPECT_NE(dom.find("<span class=\"name\">北欧三人沙发</span><span class=\"count\">× 1</span>"),
              std::string::npos);
    EXPECT_NE(dom.find("<span class=\"name\">实木餐椅</span><span class=\"count\">× 2</span>"),
              std::string::npos);
    EXPECT_NE(dom.find("id=\"plan-total\">3</b>"), std::string::npos);
    // The browser fetched the screenshot and the thumbnails over the verified connection.
    EXPECT_TRUE(Logged("GET /pic/Upload/Images/" + picture + " 200"));
    EXPECT_TRUE(Logged("GET /pic/Upload/Images/model-chair-dining-wood.png 200"));
}

}  // namespace
}  // namespace furnish::server::test
