/*
 * Checks JsonWriter by writing each value twice, once through the writer and once through the JSON
 * library, and comparing the two texts byte for byte. LibraryDump fixes the library's settings, so
 * strings, keys, numbers and nested containers are held to the same reference. No expected text is
 * spelled out by hand; the library's output is the definition of correct.
 */
#include "server/JsonWriter.h"
#include "server/Reply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace furnish::server {
namespace {

std::string LibraryDump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonWriterTest, TextIsEscapedByteForByteAsTheLibraryDoesIt) {
    std::string controls;
    // Appending char by char puts NUL into the string too, which a C literal would end at. The
    // result holds the 32 control characters and then 0x7F.
    for (char c = 0; c < 0x20; ++c)
        controls += c;
    controls += '\x7f';
    const std::string texts[] = {
        "",
        "plain",
        "\"quoted\" and 'single'",
        "back\\slash / slash",
        controls,
        std::string("nul\0inside", 10),
        "北欧风三人沙发 · 灰色",
        "emoji 😀 and 𝄞",
        "\xef\xbf\xbd already a replacement",
        // Invalid UTF-8: the library replaces each bad sequence by U+FFFD in its own way.
        "\xc0\x80 overlong",
        "\xed\xa0\x80 surrogate",
        "\xf4\x90\x80\x80 beyond U+10FFFF",
        "\x80 stray continuation",
        "cut short at the end \xe6\x96",
        "cut \xe6\x96 in the middle",
        "\xff\xfe",
        "方\xfe案\"\n",
    };
    for (const std::string& text : texts) {
        JsonWriter writer;
        writer.String(text);
        EXPECT_EQ(writer.Text(), LibraryDump(Json(text))) << testing::PrintToString(text);
        // The same text goes through Key as well, since a key must be escaped just as a value is.
        JsonWriter asKey;
        asKey.BeginObject().Key(text).Int(1).EndObject();
        Json object = Json::object();
        object[text] = 1;
        EXPECT_EQ(asKey.Text(), LibraryDump(object)) << "as a key: " << testing::PrintToString(text);
    }
}

TEST(JsonWriterTest, NumbersAreFormattedAsTheLibraryFormatsThem) {
    const std::int64_t integers[] = {0,
                                     1,
                                     -1,
                                     42,
                                     1000000,
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t value : integers) {
        JsonWriter writer;
        writer.Int(value);
        EXPECT_EQ(writer.Text(), LibraryDump(Json(value)));
    }
    // Covers negative zero, the smallest subnormal, the largest double and sizes on both sides of
    // the change to exponent form. The library writes NaN and the infinities as null, as JSON has
    // no number for them.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -2.5,
                              0.1,
                              1.8,
                              0.45,
                              3.0000000000000004,
                              1e15,
                              1e16,
                              123456789012345678.0,
                              1e-4,
                              1e-5,
                              -1.5e-7,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double value : doubles) {
        JsonWriter writer;
        writer.Double(value);
        EXPECT_EQ(writer.Text(), LibraryDump(Json(value))) << value;
    }
}

TEST(JsonWriterTest, NestedContainersGetTheirCommasAndOrder) {
    JsonWriter writer;
    writer.BeginObject()
        .Member("Data", "")
        .Key("Empty")
        .BeginArray()
        .EndArray()
        .Key("None")
        .BeginObject()
        .EndObject()
        .Key("List")
        .BeginArray();
    // The items after the first need a comma before them, and so does the second number in Size.
    // For i = 2 the item is {"Id":"2","Sort":2,"Size":[1.0,-1.0]}.
    for (int i = 0; i < 3; ++i) {
        writer.BeginObject().Member("Id", std::to_string(i)).Member("Sort", i);
        writer.Key("Size").BeginArray().Double(i * 0.5).Double(-1.0).EndArray().EndObject();
    }
    writer.EndArray().Key("Flags").BeginArray().Bool(true).Bool(false).Null().EndArray().Member("Total", 3);
    writer.EndObject();

    // Filled in the order the writer was called. "None" comes before "List", so the texts match
    // only if Json keeps insertion order rather than sorting its keys.
    Json expected;
    expected["Data"] = "";
    expected["Empty"] = Json::array();
    expected["None"] = Json::object();
    expected["List"] = Json::array();
    for (int i = 0; i < 3; ++i) {
        Json item;
        item["Id"] = std::to_string(i);
        item["Sort"] = i;
        item["Size"] = Json::array({i * 0.5, -1.0});
        expected["List"].push_back(item);
    }
    expected["Flags"] = Json::array({true, false, nullptr});
    expected["Total"] = 3;
    EXPECT_EQ(writer.Text(), LibraryDump(expected));
}

}  // namespace
}  // namespace furnish::server
