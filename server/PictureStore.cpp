/*
 * Checks pictures, stores them and sends them back. SaveUpload unwraps the JSON and base64 of a
 * request and passes the bytes to Save, which runs its cheap checks before the costly decoding and
 * writes only when all have passed. The `data` column records where the bytes are: filled for an
 * upload, NULL for a named picture kept as a file. Serve reads that column to choose its source.
 */
#include "server/PictureStore.h"

#include "platform/assets/PictureCodec.h"
#include "server/FileReply.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace furnish::server {
namespace {

bool StartsWith(const Bytes& bytes, std::initializer_list<unsigned char> magic) {
    // Without this test std::equal would read past the end of a short input.
    if (bytes.size() < magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Writes to a neighbouring ".part" file and renames it over the target, so a reader of `path`
// finds the old picture or the whole new one, not a half-written one. False means that the target
// was not replaced.
bool WriteFileAtomically(const std::string& path, const Bytes& bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes out the buffered bytes, so that a full disk shows in the stream's state before
        // the rename.
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

std::string PictureStore::Save(Database& db, const Bytes& bytes, std::optional<std::int64_t> owner,
                               const std::string& name) const {
    if (bytes.empty()) throw Refused(Refusal::Invalid, "图片内容为空");
    if (bytes.size() > kMaxBytes) throw Refused(Refusal::Invalid, "图片过大，请上传5MB以内的图片");
    std::string extension;
    std::string mime;
    // The leading bytes alone decide the type, and both the extension of a new name and the stored
    // MIME type follow from it.
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        extension = ".png";
        mime = "image/png";
    } else if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        extension = ".jpg";
        mime = "image/jpeg";
    } else {
        throw Refused(Refusal::Invalid, "仅支持PNG或JPEG格式的图片");
    }
    // The header's size first, then the whole picture: decoding it is what proves that it is one.
    const auto size = platform::PictureCodec::ReadSize(bytes);
    if (!size) throw Refused(Refusal::Invalid, "图片已损坏，无法识别");
    const int width = size->width;
    const int height = size->height;
    // Has to come before Decode: a small file can declare a huge picture, and unpacking it would
    // take the memory. A side of exactly kMaxSide passes.
    if (width > kMaxSide || height > kMaxSide)
        throw Refused(Refusal::Invalid, "图片尺寸过大，请上传4096像素以内的图片");
    if (!platform::PictureCodec::Decode(bytes)) throw Refused(Refusal::Invalid, "图片已损坏，无法识别");

    // Uploads go into the database, which every service sharing it reads; a named picture (a
    // catalogue thumbnail) is a file in the pictures folder, beside the model bundles.
    const bool upload = name.empty();
    std::string pictureName = upload ? RandomHex(16) + extension : name;
    // The name becomes part of a file path below, so it is checked before the path is used.
    if (!IsSafeFileName(pictureName)) throw Refused(Refusal::Invalid, "图片名称无效");
    std::string path = context_.picturesDir + "/" + pictureName;
    // The file is written before the row, so a failed write throws and leaves no new row pointing
    // at a missing file.
    if (!upload && !WriteFileAtomically(path, bytes))
        throw Refused(Refusal::Internal, "图片保存失败，请稍后再试");
    // A row of the same name is overwritten in every other column, so saving a thumbnail again
    // refreshes it.
    Statement stmt = db.Prepare(
        "INSERT INTO pictures(name, owner, mime, width, height, size, created_at, data) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(name) DO UPDATE SET owner = excluded.owner, "
        "mime = excluded.mime, width = excluded.width, height = excluded.height, size = excluded.size, "
        "created_at = excluded.created_at, data = excluded.data");
    stmt.Bind(1, pictureName);
    if (owner) {
        stmt.Bind(2, *owner);
    } else {
        stmt.BindNull(2);
    }
    stmt.Bind(3, mime).Bind(4, width).Bind(5, height).Bind(6, static_cast<std::int64_t>(bytes.size()));
    stmt.Bind(7, context_.Now());
    if (upload) {
        stmt.BindBlob(8, bytes);
    } else {
        // The NULL is what sends Serve to the pictures folder.
        stmt.BindNull(8);
    }
    stmt.Run();
    return pictureName;
}

std::string PictureStore::SaveUpload(Database& db, const std::string& body,
                                     std::optional<std::int64_t> owner) const {
    Json request = Json::parse(body, nullptr, false);
    // The order matters: a body that failed to parse is no object, so the member lookups are not
    // reached.
    if (!request.is_object() || !request.contains("base64img") || !request["base64img"].is_string())
        throw Refused(Refusal::Invalid, "请求格式错误，缺少图片内容");
    const std::string& text = request["base64img"].get_ref<const std::string&>();
    if (text.empty()) throw Refused(Refusal::Invalid, "图片内容为空");
    // The longest base64 text of a picture within the limit, tested before any decoding: 5242880
    // bytes make 1747627 groups of three, the last one padded, and so 6990508 characters. Save
    // still checks the exact byte count.
    if (text.size() > (kMaxBytes / 3 + 1) * 4)
        throw Refused(Refusal::Invalid, "图片过大，请上传5MB以内的图片");
    auto bytes = Base64Decode(text);
    if (!bytes) throw Refused(Refusal::Invalid, "图片编码错误");
    return Save(db, *bytes, owner);
}

std::optional<std::int64_t> PictureStore::Owner(Database& db, const std::string& name) const {
    Statement stmt = db.Prepare("SELECT owner FROM pictures WHERE name = ?1");
    stmt.Bind(1, name);
    if (!stmt.Step()) return std::nullopt;
    // A NULL owner becomes 0, which keeps it apart from the nullopt of an unknown name.
    return stmt.IsNull(0) ? 0 : stmt.Int(0);
}

void PictureStore::Serve(Database& db, const std::string& name, httplib::Response& res) const {
    std::string mime;
    // A name that fails the check leaves `mime` empty and so ends in the same 404 as an unknown
    // one.
    if (IsSafeFileName(name)) {
        Statement stmt = db.Prepare("SELECT mime, data FROM pictures WHERE name = ?1");
        stmt.Bind(1, name);
        if (stmt.Step()) mime = stmt.Text(0);
        // An upload is in the database, which every service sharing it reads.
        if (!mime.empty() && !stmt.IsNull(1)) {
            Bytes data = stmt.Blob(1);
            res.set_header("Cache-Control", "public, max-age=86400");
            res.set_content(reinterpret_cast<const char*>(data.data()), data.size(), mime);
            return;
        }
    }
    // Reached with a MIME type only when the row has no bytes of its own. An empty type
    // short-circuits, so no file is tried for a name without a row.
    if (mime.empty() || !SendFile(res, context_.picturesDir + "/" + name, mime)) {
        res.status = 404;
        res.set_content("404 图片不存在", "text/plain; charset=utf-8");
        return;
    }
    // Set only after the file was found, so a 404 is not marked as cacheable for a day.
    res.set_header("Cache-Control", "public, max-age=86400");
}

}  // namespace furnish::server
