// Pictures downloaded with and without the picture cache.
#include <gtest/gtest.h>

#include "service/WebParameter.h"
#include "tests/service/DownloadFixture.h"

namespace furnish::testing {
namespace {

// Sorts the reports of one download into progress and outcome. Loading reports are only counted;
// any other result counts as final and is kept with its progress and picture. A test can therefore
// wait for finals to leave zero, and the initial progress of -1 shows when no final report has
// come.
struct PictureReports {
    int loading = 0;
    int finals = 0;
    DownLoadResponds last = DownLoadResponds::Loading;
    float progress = -1;
    std::shared_ptr<const platform::Picture> picture;

    // The callback holds a pointer to this object, so the object must stay in place until the
    // download has made its last report.
    DownLoadTextureCallBack Record() {
        return [this](DownLoadResponds r, float p, std::shared_ptr<const platform::Picture> picture) {
            // The cast to void lets the lambda count and leave in one statement while its return
            // type stays void.
            if (r == DownLoadResponds::Loading) return void(++loading);
            ++finals;
            last = r;
            progress = p;
            // The parameter hides the member of the same name, so without this-> the picture would
            // be moved onto itself and the member left null.
            this->picture = std::move(picture);
        };
    }
};

class ServiceTextureDownloadTest : public ServiceDownloadTest {
protected:
    std::string Address(const std::string& name) const { return server->Url("/Upload/Images/" + name); }
};

TEST_F(ServiceTextureDownloadTest, APictureIsDownloadedOnceAndThenServedFromTheCache) {
    // Width and height differ so that swapped sides would show up in the checks below.
    SetReply("/Upload/Images/sofa.png", {200, PngBytes(4, 3)});
    WWWManager* manager = MakeManager();
    PictureReports first;
    manager->DownloadTexture2(Address("sofa.png"), first.Record());
    ASSERT_TRUE(RunUntil([&] { return first.finals > 0; }));
    ASSERT_EQ(first.last, DownLoadResponds::Success);
    EXPECT_EQ(first.progress, 1.0f);
    // How many progress reports arrive depends on how the frames fall, so only a lower bound is
    // checked.
    EXPECT_GE(first.loading, 1);
    ASSERT_NE(first.picture, nullptr);
    EXPECT_EQ(first.picture->width, 4);
    EXPECT_EQ(first.picture->height, 3);
    EXPECT_TRUE(log->Contains("图片下载成功：" + Address("sofa.png")));

    PictureReports second;
    manager->DownloadTexture2(Address("sofa.png"), second.Record());
    // No frame has run since the call, so the report must have been made inside DownloadTexture2()
    // itself.
    EXPECT_EQ(second.finals, 1);  // at once
    EXPECT_EQ(second.loading, 0);
    // Compares pointers: the cache hands out the same picture object, not a second decoded copy.
    EXPECT_EQ(second.picture, first.picture);
    EXPECT_EQ(RequestsTo("/Upload/Images/sofa.png").size(), 1u);
}

TEST_F(ServiceTextureDownloadTest, OverlappingDownloadsOfOneAddressShareThePicture) {
    // While the gate is closed no answer can arrive, so both downloads are still pending after the
    // three frames and neither can be served from a finished cache entry.
    auto gate = std::make_shared<testsupport::Gate>();
    SetReply("/Upload/Images/sofa.png", {200, PngBytes(), gate});
    WWWManager* manager = MakeManager();
    PictureReports a, b;
    manager->DownloadTexture2(Address("sofa.png"), a.Record());
    manager->DownloadTexture2(Address("sofa.png"), b.Record());
    RunFrames(3);
    gate->Open();
    ASSERT_TRUE(RunUntil([&] { return a.finals > 0 && b.finals > 0; }));
    EXPECT_EQ(a.last, DownLoadResponds::Success);
    EXPECT_EQ(b.last, DownLoadResponds::Success);
    // The number of requests is left open here; what counts is that both callers hold one object
    // and the cache has one entry.
    EXPECT_EQ(a.picture, b.picture);
    EXPECT_EQ(WebParameter::TextureDict.size(), 1u);
}

TEST_F(ServiceTextureDownloadTest, WhatIsNoPictureFailsAndIsNotCached) {
    struct Case {
        const char* name;
        Reply reply;
        const char* logged;
    };
    // The log tells two failures apart: content that arrived but is not accepted as a picture is
    // logged as a read failure, an empty body as a download failure.
    const Case cases[] = {
        {"text.png", {200, "not a picture"}, "图片读取失败："},
        {"missing.png", {404, PngBytes()}, "图片读取失败："},  // an error page, even one that decodes
        {"empty.png", {200, ""}, "图片下载失败："},
    };
    WWWManager* manager = MakeManager();
    for (const Case& c : cases) {
        SetReply(std::string("/Upload/Images/") + c.name, c.reply);
        PictureReports reports;
        manager->DownloadTexture2(Address(c.name), reports.Record());
        ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; })) << c.name;
        EXPECT_EQ(reports.last, DownLoadResponds::Fail) << c.name;
        // Failures end at full progress too, so progress alone does not tell success.
        EXPECT_EQ(reports.progress, 1.0f);
        EXPECT_EQ(reports.picture, nullptr);
        EXPECT_TRUE(log->Contains(c.logged + Address(c.name))) << c.name;
    }
    PictureReports refused;
    // Nothing listens on this port, so the download fails without any HTTP answer, unlike the
    // scripted cases above.
    manager->DownloadTexture2(
        "https://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x.png",
        refused.Record());
    ASSERT_TRUE(RunUntil([&] { return refused.finals > 0; }));
    EXPECT_EQ(refused.last, DownLoadResponds::Fail);
    // Checked after all four failures, so an entry left by one of them would be seen here.
    EXPECT_TRUE(WebParameter::TextureDict.empty());
}

TEST_F(ServiceTextureDownloadTest, UncachedDownloadSucceedsOnlyWithAPicture) {
    SetReply("/Upload/Images/avatar.png", {200, PngBytes(5, 5)});
    SetReply("/Upload/Images/text.png", {200, "not a picture"});
    SetReply("/Upload/Images/missing.png", {404, "missing"});
    struct Case {
        const char* name;
        WebResponds result;
    };
    const Case cases[] = {{"avatar.png", WebResponds::Success},
                          {"text.png", WebResponds::Fail},
                          {"missing.png", WebResponds::Fail}};
    WWWManager* manager = MakeManager();
    for (const Case& c : cases) {
        int calls = 0;
        WebResponds result{};
        std::shared_ptr<const platform::Picture> picture;
        manager->DownloadTexture(Address(c.name),
                                 [&](WebResponds r, std::shared_ptr<const platform::Picture> p) {
                                     ++calls;
                                     result = r;
                                     picture = std::move(p);
                                 });
        ASSERT_TRUE(RunUntil([&] { return calls > 0; })) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // The picture has to agree with the result: present for avatar.png, null for the other
        // two.
        EXPECT_EQ(picture != nullptr, c.result == WebResponds::Success) << c.name;
    }
    // Even the successful avatar.png leaves no entry, which is where DownloadTexture() differs
    // from DownloadTexture2().
    EXPECT_TRUE(WebParameter::TextureDict.empty());
}

}  // namespace
}  // namespace furnish::testing
