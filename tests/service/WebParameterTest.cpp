/*
 * Checks the building blocks below the service calls, without any network: composing request
 * addresses, headers and bodies, reading JSON members as text, and computing the password digest.
 * The request builders return a plain description of the request, so the tests compare its fields
 * directly. Most checks are tables of cases, each row becoming a test of its own named after its
 * first field.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "service/DEncrypt.h"
#include "service/Json.h"
#include "service/WebParameter.h"

namespace furnish {
namespace {

using platform::HttpMethod;

struct QueryCase {
    const char* name;
    // Selects the builder: true for the GET form, false for the POST form, which treat empty
    // values differently.
    bool get;
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::string url;
};

class ServiceQueryStringTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(ServiceQueryStringTest, BuildsTheUrl) {
    const QueryCase& c = GetParam();
    auto spec = c.get ? WebParameter::GetWebRequest("https://s/x", c.names, c.values)
                      : WebParameter::PostWebRequest("https://s/x", c.names, c.values);
    EXPECT_EQ(spec.url, c.url);
}

// GET leaves out a pair whose value is empty, while POST sends it as "Token=". When no pair
// remains, the address gets no question mark. Names and values are percent-encoded byte by byte,
// with a space as %20: in "138&Token=x#y" the characters &, = and # become %26, %3D and %23, so
// the text stays one value. Lists of unequal length are paired up to the end of the shorter one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceQueryStringTest,
    ::testing::Values(
        QueryCase{
            "GetSkipsEmptyValues", true, {"Token", "CategoryId"}, {"", "12"}, "https://s/x?CategoryId=12"},
        QueryCase{"GetWithEveryValueEmptyKeepsTheUrl", true, {"Token", "Id"}, {"", ""}, "https://s/x"},
        QueryCase{"GetWithNoPairsKeepsTheUrl", true, {}, {}, "https://s/x"},
        QueryCase{"PostSendsEmptyValues",
                  false,
                  {"Token", "Avatar"},
                  {"", "a.png"},
                  "https://s/x?Token=&Avatar=a.png"},
        QueryCase{"PostWithNoPairsKeepsTheUrl", false, {}, {}, "https://s/x"},
        QueryCase{
            "Base64TokenIsEncoded", true, {"Token"}, {"ab+/cd=="}, "https://s/x?Token=ab%2B%2Fcd%3D%3D"},
        // A typed phone number cannot add or replace a parameter.
        QueryCase{"TypedTextCannotAddParameters",
                  true,
                  {"phoneNo"},
                  {"138&Token=x#y"},
                  "https://s/x?phoneNo=138%26Token%3Dx%23y"},
        QueryCase{"UnreservedStayAndUtf8IsEncodedByByte",
                  false,
                  {"a-b._~", "名"},
                  {"Az09-._~ ", "张三"},
                  "https://s/x?a-b._~=Az09-._~%20&%E5%90%8D=%E5%BC%A0%E4%B8%89"},
        QueryCase{"PairsPastTheShorterListAreLeftOut", false, {"A", "B"}, {"1"}, "https://s/x?A=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceBuilderTest, PostFormsCarryTheOneHeaderAndGetCarriesNone) {
    auto get = WebParameter::GetWebRequest("https://s/g", {"A"}, {"1"});
    EXPECT_EQ(get.method, HttpMethod::Get);
    EXPECT_FALSE(get.header.has_value());
    EXPECT_EQ(get.body, "");

    auto query = WebParameter::PostWebRequest("https://s/p", {"A"}, {"1"});
    auto bytes = WebParameter::PostWebRequest("https://s/p", {"A"}, {"1"}, std::string("\x00\xff{", 3));
    // The length is passed explicitly because the first byte is zero, and a string built from the
    // bare literal would end there and be empty.
    Json object;
    object["A"] = 1;
    auto json = WebParameter::PostWebRequest("https://s/p?keep=1", object);
    // The three POST forms are the pairs alone, the pairs with raw bytes, and a JSON object. The
    // header is the same for all of them, even when the body is empty or is not JSON.
    for (const auto* spec : {&query, &bytes, &json}) {
        EXPECT_EQ(spec->method, HttpMethod::Post);
        // Asserted because the next lines read through the optional, which is not allowed when it
        // is empty.
        ASSERT_TRUE(spec->header.has_value());
        EXPECT_EQ(spec->header->name, "Content-Type");
        EXPECT_EQ(spec->header->value, "application/json;charset=UTF-8");
    }
    EXPECT_EQ(query.body, "");
    EXPECT_EQ(bytes.body, std::string("\x00\xff{", 3));
    // The JSON form takes an address that is already complete and leaves its query alone.
    EXPECT_EQ(json.url, "https://s/p?keep=1");
}

TEST(ServiceBuilderTest, JsonBodyIsCompactInInsertionOrderAndUtf8) {
    Json object;
    // The keys are added out of alphabetical order, so an object type that sorts its members would
    // fail the comparison.
    object["Zeta"] = "张三";
    object["Alpha"] = 12;
    object["Mid"] = Json::array({1, "x"});
    EXPECT_EQ(WebParameter::PostWebRequest("https://s/p", object).body,
              "{\"Zeta\":\"\xE5\xBC\xA0\xE4\xB8\x89\",\"Alpha\":12,\"Mid\":[1,\"x\"]}");
}

TEST(ServiceBuilderTest, JsonBodyWithBrokenUtf8DoesNotThrow) {
    Json object;
    // The byte 0xFF never occurs in valid UTF-8. It is replaced by U+FFFD, whose bytes are EF BF
    // BD, so text that is cut or damaged still gives a body that can be sent.
    object["UserAccount"] = std::string("ab\xff", 3);
    EXPECT_EQ(WebParameter::PostWebRequest("https://s/p", object).body,
              "{\"UserAccount\":\"ab\xEF\xBF\xBD\"}");
}

struct TextCase {
    const char* name;
    std::string json;
    std::optional<std::string> text;  // none: the member is not text
};

class ServiceJsonTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ServiceJsonTextTest, ReadsTheMemberAsText) {
    const TextCase& c = GetParam();
    auto object = ParseJson(c.json);
    ASSERT_TRUE(object.has_value());
    // JsonText gives an empty string when the member is not text, which looks the same as a member
    // holding "". HasJsonText is what tells the two apart.
    EXPECT_EQ(JsonText(*object, "V"), c.text.value_or(""));
    EXPECT_EQ(HasJsonText(*object, "V"), c.text.has_value());
}

// Strings come back untouched, so " 07 " keeps its spaces and zero, and numbers are written out in
// decimal. The large value is 2^64 - 1, which would be changed by a detour through a signed 64-bit
// integer or a double. Null, booleans, objects and missing members are not text, and asking a JSON
// array for a member is allowed and finds none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceJsonTextTest,
    ::testing::Values(
        TextCase{"String", R"({"V":"0"})", "0"}, TextCase{"StringKeptAsIs", R"({"V":" 07 "})", " 07 "},
        TextCase{"Zero", R"({"V":0})", "0"}, TextCase{"Negative", R"({"V":-12})", "-12"},
        TextCase{"LargeUnsigned", R"({"V":18446744073709551615})", "18446744073709551615"},
        TextCase{"Fraction", R"({"V":1.5})", "1.5"}, TextCase{"Null", R"({"V":null})", std::nullopt},
        TextCase{"Boolean", R"({"V":true})", std::nullopt}, TextCase{"Object", R"({"V":{}})", std::nullopt},
        TextCase{"Missing", R"({"W":1})", std::nullopt}, TextCase{"NotAnObject", R"([1,2])", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceJsonTest, ParseRefusesWhatIsNotJsonWithoutThrowing) {
    EXPECT_FALSE(ParseJson("<html>").has_value());
    EXPECT_FALSE(ParseJson("").has_value());
    // Only white space may surround the value, so valid JSON followed by more text is refused as a
    // whole.
    EXPECT_FALSE(ParseJson("{\"a\":1} trailing").has_value());
    EXPECT_TRUE(ParseJson(" {\"a\":1} ").has_value());
}

// Known values computed independently (openssl dgst -sha1 -mac HMAC over the SHA-1 of the key).
struct DigestCase {
    const char* name;
    std::string key;
    std::string password;
    std::string digest;
};

class ServiceDigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(ServiceDigestTest, MatchesTheKnownValue) {
    const DigestCase& c = GetParam();
    // The digest is 40 lowercase hexadecimal digits, the 20 bytes of a SHA-1 result. A change in
    // letter case would fail here as well.
    EXPECT_EQ(DEncrypt::EncryptPassword(c.key, c.password), c.digest);
    // The repeat would catch state left over from the first call, such as a hash object that was
    // not reset.
    EXPECT_EQ(DEncrypt::EncryptPassword(c.key, c.password), c.digest);  // and again the same
}

// The first and last rows share a password and differ only in the key, which shows that the key
// takes part in the result. An empty password is valid input and has a digest of its own.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceDigestTest,
                         ::testing::Values(DigestCase{"DemoPassword", "Fn-Demo-Key-2026", "demo1234",
                                                      "a2c851f7ccdb8392c2e54873d8077544b8c254a9"},
                                           DigestCase{"EmptyPassword", "Fn-Demo-Key-2026", "",
                                                      "256d827c5055ee5a2f153f90b31a4e48b8e76d95"},
                                           DigestCase{"Utf8Password", "Fn-Demo-Key-2026", "密码Pass",
                                                      "73b6d014f9a1a42dbb79acb18ccc099998a1334e"},
                                           DigestCase{"OtherKey", "another-key-1234", "demo1234",
                                                      "bbd3b00da19136f4fe286ad02fb860dee8ae632c"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace furnish
