/*
 * Exercises pictures over HTTP, from upload to their use as an avatar or on a shared plan's card.
 * An upload takes two steps: the user's token is traded for a project code and a picture token,
 * and these accompany the base64 body. The name that comes back is then served under PicIP and
 * accepted by the avatar and share calls. The refusal cases pin the exact messages, so a change of
 * wording or in the order of the checks shows up here.
 */
#include "tests/server/ServiceTest.h"

#include <stb_image_write.h>

namespace furnish::server::test {
namespace {

using std::chrono::seconds;

// Splits the upload into its two steps, so that a test can alter the parameters or the body on
// their own.
class PictureTest : public ServiceTest {
protected:
    std::pair<std::string, std::string> Parameters(const std::string& token) {
        Json reply = Get(Ar("api/BaseData/GetPictureServiceToken?Token=" + token));
        ExpectSuccess(reply);
        return {reply["Data"]["projectCode"], reply["Data"]["pictureToken"]};
    }
    // Returns the reply unchecked, because callers expect a refusal as often as a success.
    Json Upload(const std::string& projectCode, const std::string& token, const std::string& body) {
        return Post(endpoints_.PictureService + "api/Picture/UploadPicture?ProjectCode=" + projectCode +
                        "&Token=" + token,
                    body);
    }
    static std::string Body(const std::vector<unsigned char>& bytes) {
        return Json{{"base64img", Base64(bytes)}}.dump();
    }
};

TEST_F(PictureTest, UploadedPicturesAreServedBackAndBecomeTheAvatar) {
    std::string token = Register(NewPhone());
    std::vector<unsigned char> png = SolidPng(64, 48);
    std::string name = UploadPicture(token, png);
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    HttpReply served = client_->Get(endpoints_.PicIP + name);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, "image/png");
    // Equal bytes mean that the picture is stored as it was sent, not decoded and encoded again.
    EXPECT_EQ(served.body, std::string(png.begin(), png.end()));

    std::vector<unsigned char> jpeg;
    std::vector<unsigned char> pixels(32 * 32 * 3, 200);
    // The encoder hands over its output in pieces, so the callback appends to the vector. It is a
    // plain function pointer and can capture nothing; the vector reaches it through the context
    // argument.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            out->insert(out->end(), static_cast<unsigned char*>(data),
                        static_cast<unsigned char*>(data) + size);
        },
        &jpeg, 32, 32, 3, pixels.data(), 90);
    std::string jpegName = UploadPicture(token, jpeg);
    EXPECT_EQ(jpegName.substr(jpegName.size() - 4), ".jpg");

    ExpectSuccess(Post(User("Api/ApiUser/UpdateAvatar?Token=" + token + "&Avatar=" + name)));
    Json info = Get(User("api/ApiUser/GetUserInfo?Token=" + token));
    EXPECT_EQ(info["Data"]["PicturePath"], name);

    // A second way to upload: the same JSON body, with the picture's name returned directly as
    // Data.
    Json mall = Post(User("Api/ApiMall/UploadImage"), Body(png));
    ExpectSuccess(mall);
    EXPECT_EQ(client_->Get(endpoints_.PicIP + mall["Data"].get<std::string>()).status, 200);

    ExpectRefused(Post(User("Api/ApiUser/UpdateAvatar?Token=" + token + "&Avatar=none.png")),
                  "头像图片不存在，请重新上传");
    // The picture exists but belongs to the first user. The second user gets the same message as
    // for a name that was never uploaded.
    std::string other = Register(NewPhone());
    ExpectRefused(Post(User("Api/ApiUser/UpdateAvatar?Token=" + other + "&Avatar=" + name)),
                  "头像图片不存在，请重新上传");
}

TEST_F(PictureTest, OnlyDecodablePngAndJpegWithinTheLimitsAreTaken) {
    std::string token = Register(NewPhone());
    auto [code, pictureToken] = Parameters(token);
    std::vector<unsigned char> png = SolidPng(16, 16);
    // Half of the file still starts with the PNG signature, so it gets past the format check and
    // fails on decoding.
    std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o'};
    std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    // One byte over 5 MB. As base64 it is 6,990,508 characters, well below the body limit tested
    // at the end, so the picture's own size check has to answer. The content is no valid PNG, yet
    // the size message is expected.
    std::vector<unsigned char> huge(5 * 1024 * 1024 + 1, 0);
    huge[0] = 0x89;
    // Small files the packaged decoder mishandles: a PNG chunk claiming 2 GB, a JPEG Huffman
    // table of more than 256 codes.
    std::vector<unsigned char> longChunk = png;
    // The 8-byte signature and the 25-byte IHDR chunk (length 4, type 4, data 13, checksum 4) come
    // first, so offset 33 is the top byte of the next chunk's big-endian length. With 0x7F there
    // the chunk claims at least 2,130,706,432 bytes.
    longChunk[8 + 25] = 0x7F;
    std::vector<unsigned char> jpeg;
    std::vector<unsigned char> pixels(16 * 16 * 3, 120);
    stbi_write_jpg_to_func(
        [](void* out, void* data, int size) {
            auto* bytes = static_cast<unsigned char*>(data);
            static_cast<std::vector<unsigned char>*>(out)->insert(
                static_cast<std::vector<unsigned char>*>(out)->end(), bytes, bytes + size);
        },
        &jpeg, 16, 16, 3, pixels.data(), 90);
    std::vector<unsigned char> manyCodes = jpeg;
    // Starts behind the two-byte start marker and looks for FF C4, which opens a Huffman table.
    // Two length bytes and one id byte follow, then sixteen counts at offsets 5 to 20. Setting the
    // last two to 200 claims at least 400 codes. The loop bound keeps offset 20 inside the buffer.
    for (std::size_t at = 2; at + 21 < manyCodes.size(); ++at)
        if (manyCodes[at] == 0xFF && manyCodes[at + 1] == 0xC4) {
            manyCodes[at + 19] = manyCodes[at + 20] = 200;
            break;
        }
    const std::pair<std::string, std::string> cases[] = {
        {Json{{"base64img", ""}}.dump(), "图片内容为空"},
        {Json{{"base64img", "not base64!"}}.dump(), "图片编码错误"},
        {Json{{"other", "x"}}.dump(), "请求格式错误，缺少图片内容"},
        {"{", "请求格式错误，缺少图片内容"},
        {Body(text), "仅支持PNG或JPEG格式的图片"},
        {Body(gif), "仅支持PNG或JPEG格式的图片"},
        {Body(truncated), "图片已损坏，无法识别"},
        {Body(longChunk), "图片已损坏，无法识别"},
        {Body(manyCodes), "图片已损坏，无法识别"},
        {Body(huge), "图片过大，请上传5MB以内的图片"},
        {Body(SolidPng(4097, 1)), "图片尺寸过大，请上传4096像素以内的图片"},
    };
    for (const auto& [body, message] : cases)
        ExpectRefused(Upload(code, pictureToken, body), message);
    // The unaltered originals pass with the same parameters, so the refusals above came from the
    // content, and refused uploads do not use the parameters up.
    ExpectSuccess(Upload(code, pictureToken, Body(png)));
    ExpectSuccess(Upload(code, pictureToken, Body(jpeg)));
    // A body beyond the server's hard limit is cut off before any handler runs.
    EXPECT_EQ(client_
                  ->Post(endpoints_.PictureService + "api/Picture/UploadPicture",
                         std::string(17 * 1024 * 1024, 'a'))
                  .status,
              413);
}

TEST_F(PictureTest, UploadParametersAreCheckedAndExpire) {
    std::string token = Register(NewPhone());
    auto [code, pictureToken] = Parameters(token);
    std::string body = Body(SolidPng(8, 8));
    ExpectRefused(Upload("", pictureToken, body), "缺少上传参数，请重新获取");
    ExpectRefused(Upload("other", pictureToken, body), "上传参数无效，请重新获取");
    // The user's token is not an upload token.
    ExpectRefused(Upload(code, token, body), "上传参数无效，请重新获取");
    // The same pair now gets the message for expired parameters instead of the one for invalid
    // ones. The test clock is moved, so nothing waits.
    clock_->Advance(seconds(601));
    ExpectRefused(Upload(code, pictureToken, body), "上传参数已过期，请重新获取");
}

TEST_F(PictureTest, ShareInfoLinksToThisServicesSharePage) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    std::string copy =
        R"({"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"})";
    // Id "0" asks for a new plan. The chair has two copies in its Config and the table one, which
    // gives the three pieces in the description below. The markup in the name is there for the
    // escaping check on the share page.
    Json plan{{"ProgramName", "方案<b>&"},
              {"UserName", phone},
              {"PhoneNo", phone},
              {"Id", "0"},
              {"listModel",
               Json::array({{{"ModelId", "chair-dining-wood"}, {"Config", "[" + copy + "," + copy + "]"}},
                            {{"ModelId", "table-dining-oak"}, {"Config", "[" + copy + "]"}}})}};
    std::string id = SubmitPlan(token, plan);
    std::string picture = UploadPicture(token, SolidPng(120, 80));
    Json reply = Post(Ar("api/BaseData/GenerateShareInfo?Token=" + token),
                      Json{{"ProgramId", id}, {"ProgramPicture", picture}}.dump());
    ExpectSuccess(reply);
    const Json& card = reply["Data"];
    EXPECT_EQ(card["Logo"], endpoints_.PicIP + picture);
    EXPECT_EQ(card["Description"], "共3件家具：实木餐椅×2、橡木餐桌×1，快来看看我的家居设计吧！");
    std::string url = card["Url"];
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(url.rfind(endpoints_.ArIP + "Share/", 0), 0u) << url;
    HttpReply page = client_->Get(url);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("方案&lt;b&gt;&amp;"), std::string::npos) << "names are escaped";
    EXPECT_NE(page.body.find("实木餐椅"), std::string::npos);

    Json withoutPicture = Post(Ar("api/BaseData/GenerateShareInfo?Token=" + token),
                               Json{{"ProgramId", id}, {"ProgramPicture", ""}}.dump());
    ExpectSuccess(withoutPicture);
    // Without a picture the card falls back to a model's catalogue picture, here that of the
    // chair, the first model in the plan.
    EXPECT_EQ(withoutPicture["Data"]["Logo"], endpoints_.PicIP + "model-chair-dining-wood.png");
    ExpectRefused(Post(Ar("api/BaseData/GenerateShareInfo?Token=" + token),
                       Json{{"ProgramId", id}, {"ProgramPicture", "none.png"}}.dump()),
                  "分享图片不存在，请重新上传");
    EXPECT_EQ(client_->Get(endpoints_.ArIP + "Share/unknown").status, 404);
}

}  // namespace
}  // namespace furnish::server::test
