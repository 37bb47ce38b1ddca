/*
 * Checks the server's small helpers against fixed inputs and answers, with no service or database
 * started. The tests have no fixture: each builds what it needs, so they do not depend on one
 * another's order. The plan body test sets two readers of one format against each other, the
 * caches are driven with times, generations and versions handed in by the test, and the rest run
 * through lists of accepted and refused texts. Most lists sit at the edges, where a small change
 * to a helper would show first.
 */
#include "server/AnswerCache.h"
#include "server/Crypto.h"
#include "server/PlanBody.h"
#include "server/QueryParams.h"
#include "server/Reply.h"
#include "server/TokenCache.h"
#include "server/Validation.h"

#include <gtest/gtest.h>

namespace furnish::server {
namespace {

// The direct reading of a plan body reads what it reads exactly as the document tree does, and
// leaves everything else to it (so that refusals and their messages stay the tree's).
TEST(PlanBodyTest, TheDirectReadingAgreesWithTheTreeOrLeavesTheBodyToIt) {
    // Config is JSON text inside a JSON string, so its quotes carry a backslash here and lose it
    // in the first unescaping. The numbers are written quoted, bare, with a negative exponent and
    // with a capital E, to take each spelling through the nested reading.
    const std::string copy = R"({\"Pos_x\":\"1.5\",\"Pos_y\":0,\"Pos_z\":-2.5e-1,\"Rotate_x\":\"0\",)"
                             R"(\"Rotate_y\":\"90\",\"Rotate_z\":1E+2})";
    auto plan = [&](const std::string& models) {
        return R"({"ProgramName":"方案\u0031","UserName":"13800138000","Id":"0","listModel":)" + models + "}";
    };
    struct Case {
        std::string body;
        bool direct;  // read without the tree
    };
    // A row marked false asks only that the direct reading steps aside; whether the tree then
    // reads or refuses the body is not checked. The last row is marked true but does not get as
    // far as that comparison: its name of 65 characters is one over the limit, so it leaves
    // through the catch below.
    const Case cases[] = {
        // What the app sends, and its variations.
        {plan(R"([{"ModelId":"sofa","Config":"[)" + copy + "," + copy +
              R"(]"},{"ModelId":"rug","Config":"[]"}])"),
         true},
        {plan(R"("")"), true},
        {plan("null"), true},
        {plan("[]"), true},
        {" \r\n\t{ \"Id\" : null , \"ProgramName\":\"\\ud83d\\ude00\\n\\\"\\/\" , "
         "\"x\":[1,{\"a\":[true,false,null]}] } ",
         true},
        {R"({"ProgramName":"","listModel":[{"ModelId":"a","Config":null,"Extra":{"b":[]}}]})", true},
        {R"({"listModel":[{"ModelId":"a"},{"ModelId":"a","Config":" [ ] "}]})", true},
        {R"({"ProgramName":"é中"})", true},
        {"{}", true},
        // Left to the tree, which reads or refuses them.
        {R"({"ProgramName":17,"Id":5})", false},
        {plan(
             R"([{"ModelId":"a","Config":[{"Pos_x":1,"Pos_y":0,"Pos_z":0,"Rotate_x":0,"Rotate_y":0,"Rotate_z":0}]}])"),
         false},
        {R"({"ProgramName":"a","ProgramName":"b"})", false},
        {R"({"listModel":[{"ModelId":"a","Config":"[{\"Pos_x\":1e400,\"Pos_y\":0,\"Pos_z\":0,\"Rotate_x\":0,\"Rotate_y\":0,\"Rotate_z\":0}]"}]})",
         false},
        {R"({"listModel":[{"ModelId":"a","Config":"[{\"Pos_x\":\"1x\",\"Pos_y\":0,\"Pos_z\":0,\"Rotate_x\":0,\"Rotate_y\":0,\"Rotate_z\":0}]"}]})",
         false},
        {R"({"listModel":[{"ModelId":"a","Config":"[{\"Pos_x\":1}]"}]})", false},
        {R"({"listModel":[{"ModelId":"a","Config":"[{"}]})", false},
        {R"({"listModel":[{"ModelId":"","Config":"[]"}]})", false},
        {R"({"listModel":[{"Config":"[]"}]})", false},
        {R"({"listModel":"x"})", false},
        {R"({"listModel":[1]})", false},
        {R"({"ProgramName":"\ud83d"})", false},
        {R"({"ProgramName":"\ude00"})", false},
        {"{\"ProgramName\":\"a\x01\"}", false},
        {"{\"ProgramName\":\"\xC3\"}", false},
        {"{\"ProgramName\":\"\xED\xA0\x80\"}", false},
        {"{\"ProgramName\":\"\xC0\xAF\"}", false},
        {"\xEF\xBB\xBF{}", false},
        {R"({"ProgramName":"a"} x)", false},
        {R"({"ProgramName":"a",})", false},
        {R"({"x":01})", false},
        {R"({"x":[)" + std::string(40, '[') + std::string(40, ']') + "]}", false},
        {"[]", false},
        {"", false},
        {R"({"ProgramName":")" + std::string(65, 'a') + R"("})", true},
    };
    for (const Case& c : cases) {
        // Empty means "ask the tree", while a thrown Refused is a final answer, so the two
        // outcomes are checked apart.
        std::optional<PlanBody> direct;
        try {
            direct = ReadPlanBodyDirectly(c.body);
        } catch (const Refused& refused) {
            // Only the name's length is refused directly, as the tree would refuse it first.
            EXPECT_STREQ(refused.what(), "方案名称不能超过64个字符") << c.body;
            // The tree must refuse the body as well, or the direct reading would turn away a plan
            // that the tree accepts.
            EXPECT_THROW(ReadPlanBodyAsTree(c.body), Refused) << c.body;
            continue;
        }
        // Checked in both directions: a body that quietly fell back to the tree would still be
        // answered rightly, and only this line would show that the short way was lost.
        EXPECT_EQ(direct.has_value(), c.direct) << c.body;
        if (!direct) continue;
        PlanBody tree;
        ASSERT_NO_THROW(tree = ReadPlanBodyAsTree(c.body)) << c.body;
        EXPECT_EQ(*direct, tree) << c.body;
    }

    // Each kind of character that ends a run of plain text, at every place of a long text (read
    // sixteen bytes at a time), in a text that is kept and in one that is passed over: read as
    // the tree reads it, or refused by both.
    const std::string stops[] = {"\x01",         "\x1f", "\x7f",    "\x80", "\xC3\xA9",
                                 "\xE4\xB8\xAD", "\\n",  "\\u00e9", "\""};
    // A bare quote closes the string early and leaves letters or a second quote behind it, so the
    // body is no longer JSON. The lone byte 80 is not UTF-8. These are the stops that both readers
    // have to refuse in the same places.
    for (const std::string& stop : stops) {
        for (std::size_t at = 0; at <= 40; ++at) {
            // Counted from the start of the text, at = 16 fills one block of sixteen with a and
            // puts the stop first in the next; at = 0 and at = 40 put it at the very start and the
            // very end.
            const std::string text = std::string(at, 'a') + stop + std::string(40 - at, 'b');
            for (const std::string& body :
                 {R"({"ProgramName":")" + text + R"("})", R"({"UserName":")" + text + R"(","Id":"7"})"}) {
                const std::optional<PlanBody> direct = ReadPlanBodyDirectly(body);
                // Stricter than the table above: stepping aside is accepted only where the tree
                // refuses, so a text that the tree can read must be read directly too.
                if (!direct) {
                    EXPECT_THROW(ReadPlanBodyAsTree(body), Refused) << body;
                    continue;
                }
                PlanBody tree;
                ASSERT_NO_THROW(tree = ReadPlanBodyAsTree(body)) << body;
                EXPECT_EQ(*direct, tree) << body;
            }
        }
    }
}

TEST(TokenCacheTest, KeepsAnEntryForItsTimeAndNothingReadBeforeTheUserWasForgotten) {
    using std::chrono::milliseconds;
    TokenCache cache;
    // Times are passed in, not taken from a clock, so ages are exact: with 1000 ms to keep, an
    // entry put at t0 is found at t0 + 999 ms and gone at t0 + 1000 ms.
    const TokenCache::TimePoint t0{std::chrono::hours(1000)};
    const milliseconds keep{1000};
    cache.Put("a", {7, "hash-a", 99}, t0, cache.Generation(), keep);
    ASSERT_TRUE(cache.Find("a", t0 + milliseconds(999), keep));
    EXPECT_EQ(cache.Find("a", t0, keep)->tokenHash, "hash-a");
    // An entry is not served for a time before it was put; otherwise a clock set back would
    // lengthen its life.
    EXPECT_FALSE(cache.Find("a", t0 - milliseconds(1), keep)) << "a clock set back";
    EXPECT_FALSE(cache.Find("a", t0 + keep, keep));
    cache.Put("b", {8, "hash-b", 99}, t0, cache.Generation(), milliseconds(0));
    EXPECT_FALSE(cache.Find("b", t0, keep)) << "no time, nothing kept";

    // A check that read the database before the user's tokens changed must not be kept after.
    cache.Put("a", {7, "hash-a", 99}, t0, cache.Generation(), keep);
    cache.Put("c", {8, "hash-c", 99}, t0, cache.Generation(), keep);
    // Plays a check that began before the change: it takes the generation, the user is forgotten,
    // and only then does it put what it had read.
    const std::uint64_t before = cache.Generation();
    cache.ForgetUser(7);
    EXPECT_FALSE(cache.Find("a", t0, keep));
    EXPECT_TRUE(cache.Find("c", t0, keep)) << "another user's sign-in stays";
    cache.Put("a", {7, "hash-a", 99}, t0, before, keep);
    // The late Put carries the old generation and must leave nothing. If it were kept, a sign-in
    // already ended would be answered for up to another 1000 ms.
    EXPECT_FALSE(cache.Find("a", t0, keep));
}

// Reference values computed independently (Python hmac/hashlib) for the default key text.
TEST(PasswordDigestTest, MatchesHmacSha1KeyedWithSha1OfKeyText) {
    struct Case {
        const char* password;
        const char* digest;
    };
    // Digests are compared as text, 40 lower-case hex digits for the 20 bytes of SHA-1, so a
    // change of letter case would fail as well.
    const Case cases[] = {
        {"demo1234", "a2c851f7ccdb8392c2e54873d8077544b8c254a9"},
        {"", "256d827c5055ee5a2f153f90b31a4e48b8e76d95"},
        {"密码", "30c256c69c46fe5f22eaf829ffc32f478d33c6a4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordDigest("Fn-Demo-Key-2026", c.password), c.digest) << c.password;
}

TEST(PasswordHashTest, VerifiesOnlyTheSameSecretAndRejectsDamagedRecords) {
    // The count of 1000 is written into the record; VerifyPassword is given no count of its own.
    std::string stored = HashPassword("secret", 1000);
    EXPECT_NE(stored.find("pbkdf2-sha256$1000$"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("secret", stored));
    EXPECT_FALSE(VerifyPassword("Secret", stored));
    // Because two records of one secret differ, a password cannot be checked by hashing it again
    // and comparing the texts; it has to go through VerifyPassword.
    EXPECT_NE(HashPassword("secret", 1000), stored) << "each hash has its own salt";
    // Nothing at all, a text without fields, a hash cut by two characters, and a count that is not
    // a number. Each must give false, since an exception would fail the test.
    for (std::string damaged : {std::string(""), std::string("plain"), stored.substr(0, stored.size() - 2),
                                std::string("pbkdf2-sha256$x$AAAA$AAAA")})
        EXPECT_FALSE(VerifyPassword("secret", damaged)) << damaged;
}

TEST(QueryParamsTest, KeepsBase64TokensAsSentAndDecodesPercentEscapes) {
    // The first Token holds + and = unescaped, as Base64 has them. Form decoding would turn the +
    // into a space, and splitting at each = would lose the padding.
    auto query =
        QueryParams::FromTarget("/p?Token=ab+c/d==&phoneNo=138&Empty=&Enc=%2B%E6%96%B9&Bad=%zz&Token=second");
    // Token is sent twice and the first value wins.
    EXPECT_EQ(query.Get("Token"), "ab+c/d==");
    EXPECT_EQ(query.Get("PhoneNo"), "138") << "names compare without case";
    // Has tells a parameter sent empty from one not sent, which the text from Get alone would not
    // show here.
    EXPECT_TRUE(query.Has("Empty"));
    EXPECT_EQ(query.Get("Empty"), "");
    // Escapes are decoded to bytes: %2B gives +, and E6 96 B9 together make one character.
    EXPECT_EQ(query.Get("Enc"), "+方");
    // zz is not hex, so the escape is kept as it was sent and the query is not refused.
    EXPECT_EQ(query.Get("Bad"), "%zz");
    EXPECT_FALSE(query.Has("Missing"));
    EXPECT_FALSE(QueryParams::FromTarget("/p").Has("Token"));
}

TEST(Base64Test, RoundTripsAndRejectsMalformedText) {
    // Lengths 0 to 4 meet each padding: one byte ends in ==, two in =, three in none, and four
    // begin a second group.
    for (std::string text : {"", "a", "ab", "abc", "abcd"}) {
        Bytes bytes(text.begin(), text.end());
        auto decoded = Base64Decode(Base64Encode(bytes));
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(*decoded, bytes);
    }
    // In turn: a length that is no multiple of four, data after padding, too much padding, a line
    // break, characters outside the alphabet, and two encoded texts run together.
    for (const char* bad : {"abc", "ab=c", "a===", "ab\ncd==", "@@@@", "YQ==YQ=="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(AnswerCacheTest, AnswersHoldForTheirVersionAndTheCacheStaysWithinItsSize) {
    AnswerCache cache(1000);
    cache.Keep(1, "a", "first");
    EXPECT_EQ(cache.Find(1, "a"), "first");
    EXPECT_FALSE(cache.Find(2, "a")) << "a new catalogue version";
    cache.Keep(2, "a", "second");
    // Keeping an answer for version 2 lets go of those for version 1, even when the old version is
    // asked for again.
    EXPECT_FALSE(cache.Find(1, "a"));
    EXPECT_EQ(cache.Find(2, "a"), "second");
    // Ever new keys: the cache starts afresh rather than growing, and keeps what came last.
    for (int i = 0; i < 100; ++i)
        cache.Keep(2, "key " + std::to_string(i), std::string(90, 'x'));
    int kept = 0;
    for (int i = 0; i < 100; ++i)
        kept += cache.Find(2, "key " + std::to_string(i)).has_value();
    // With its key an entry takes 95 or 96 characters, so ten come to at most 960 of the 1000 and
    // an eleventh would pass it.
    EXPECT_LE(kept, 10);
    EXPECT_TRUE(cache.Find(2, "key 99"));
    // This answer is larger than the whole limit, so making room for it would empty the cache and
    // still not let it in.
    cache.Keep(2, "huge", std::string(2000, 'x'));
    EXPECT_FALSE(cache.Find(2, "huge"));
    EXPECT_TRUE(cache.Find(2, "key 99")) << "an answer too large to keep leaves the others";

    // Key parts carry their length: values holding separators make different keys.
    std::string ab, a_b;
    // The first key is made of "1:2" and an empty part, the second of "1" and "2". If they came
    // out equal, one request could be given the answer kept for another.
    AnswerCache::AddKeyPart(ab, "1:2");
    AnswerCache::AddKeyPart(ab, "");
    AnswerCache::AddKeyPart(a_b, "1");
    AnswerCache::AddKeyPart(a_b, "2");
    EXPECT_NE(ab, a_b);
}

TEST(ValidationTest, PhoneNumbersDigestsAndFileNames) {
    EXPECT_TRUE(IsPhoneNumber("13800138000"));
    // Empty, a digit short, a wrong first digit, a letter in the last place, and a digit too many.
    for (const char* bad : {"", "1380013800", "23800138000", "1380013800a", "138001380000"})
        EXPECT_FALSE(IsPhoneNumber(bad));
    // Upper case is folded to lower, the form in which PasswordDigest gives its result, so the two
    // can be compared as text.
    EXPECT_EQ(NormalisePasswordDigest("A200097E43FC4A10EB06A1D610DE6067F0A98D77").value_or(""),
              "a2c851f7ccdb8392c2e54873d8077544b8c254a9");
    EXPECT_FALSE(NormalisePasswordDigest("demo1234"));
    // The length of 40 is right but g is no hex digit, so length alone does not make a digest.
    EXPECT_FALSE(NormalisePasswordDigest(std::string(40, 'g')));
    EXPECT_TRUE(IsSafeFileName("model-sofa-nordic-3.png"));
    // Apart from the empty name, each has something the accepted name lacks: a way up, a leading
    // dot, a slash, a second dot or a percent sign.
    for (const char* bad : {"", "../furnish.db", ".hidden", "a/b.png", "a.b.c", "a%2F.png"})
        EXPECT_FALSE(IsSafeFileName(bad)) << bad;
    // Counts characters, not bytes: two of three bytes and a digit are 7 bytes but length 3. The
    // cut character below gives no length at all, not a smaller count.
    EXPECT_EQ(Utf8Length("方案1").value_or(0), 3u);
    EXPECT_FALSE(Utf8Length("\xE6\x96"));
}

// The edges of well-formed UTF-8: the first and last code point of each length, either side of
// the surrogates, and what lies just past each edge.
TEST(ValidationTest, Utf8CharacterLengthTakesWellFormedCharactersOnly) {
    struct Case {
        // A string_view with its own length, since one row is a single NUL byte, at which a C
        // string would end.
        std::string_view text;
        std::size_t length;
    };
    // Length 0 means that no well-formed character starts there. C0 80 and E0 9F BF are longer
    // than their code points need, ED A0 80 is the first surrogate, and F4 90 80 80 is just past
    // U+10FFFF. The last rows are cut short or have another byte where a continuation belongs.
    const Case cases[] = {
        {"a", 1},
        {std::string_view("\0", 1), 1},
        {"\x7F", 1},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xE0\xA0\x80", 3},
        {"\xED\x9F\xBF", 3},
        {"\xEE\x80\x80", 3},
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xE4\xB8\xADx", 3},
        {"", 0},
        {"\x80", 0},
        {"\xBF", 0},
        {"\xC0\x80", 0},
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xED\xA0\x80", 0},
        {"\xED\xBF\xBF", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC3", 0},
        {"\xE4\xB8", 0},
        {"\xF0\x9F\x98", 0},
        {"\xC3\x41", 0},
        {"\xE4\xB8\xC3", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8CharacterLength(c.text, 0), c.length) << testing::PrintToString(std::string(c.text));
    // The offset counts bytes, and the answer is the length of the one character starting there.
    EXPECT_EQ(Utf8CharacterLength("a\xC3\xA9", 1), 2u) << "from inside a text";
    EXPECT_EQ(Utf8CharacterLength("a", 1), 0u) << "past the end";
}

}  // namespace
}  // namespace furnish::server
