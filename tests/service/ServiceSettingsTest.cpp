/*
 * Checks how ServiceSettings gathers its values from variables, flags and an endpoints file,
 * derives addresses that were not given and refuses unusable ones. Parse() sends an argument list
 * through ParseFlag(), and Complete() then does the work that needs all values together. Both
 * report by text, where an empty string means success. On precedence, a flag beats a variable, and
 * either of them beats the endpoints file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "service/ServiceSettings.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"

namespace furnish {
namespace {

using ::testing::HasSubstr;

// Parses `args` (after the program name) over `settings`; the error text, empty when all parsed.
std::string Parse(ServiceSettings& settings, std::vector<const char*> args) {
    // ParseFlag() gets the whole argument list and an index, as from main(), so a program name
    // fills index 0 and the loop starts at 1.
    args.insert(args.begin(), "furnish");
    std::string error;
    for (int i = 1; i < static_cast<int>(args.size()); ++i) {
        auto result = settings.ParseFlag(static_cast<int>(args.size()), args.data(), i, error);
        if (result == ServiceSettings::FlagResult::Error) return error;
        if (result == ServiceSettings::FlagResult::NotOurs) return std::string("not ours: ") + args[i];
    }
    return {};
}

TEST(ServiceSettingsTest, DefaultsAreTheReferenceServiceValuesAndMeanTheEmbeddedService) {
    // The lookup returns null for each name, as for an unset variable, so the environment of the
    // machine running the test cannot change the result.
    ServiceSettings settings =
        ServiceSettings::FromEnvironment([](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(settings.secretKey, "Fn-Demo-Key-2026");
    EXPECT_EQ(settings.defaultToken, "ZnVybmlzaC1zaWduZWQtb3V0LWRlZmF1bHQtdG9rZW4=");
    // Giving no service address at all is a valid choice that selects the embedded service, so
    // Complete() passes and leaves userUrl empty.
    EXPECT_TRUE(settings.UsesEmbeddedService());
    EXPECT_EQ(settings.Complete(), "");
    EXPECT_EQ(settings.userUrl, "");
}

TEST(ServiceSettingsTest, FlagsOverTheEnvironmentAndDerivedAddresses) {
    std::map<std::string, std::string> environment{{"FURNISH_USER_URL", "https://env.example/u"},
                                                   {"FURNISH_AR_URL", "https://ar.example/ar"},
                                                   {"FURNISH_SECRET_KEY", "env-key"},
                                                   {"FURNISH_PICTURE_SERVICE_URL", "https://pic.example"}};
    // The lookup hands out pointers into the strings of the map, so the map must stay alive and
    // unchanged while they are read.
    ServiceSettings settings = ServiceSettings::FromEnvironment([&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    // Mixes both spellings of a flag. The joined form splits at the first equals sign only, so
    // --secret-key=k=v yields k=v.
    EXPECT_EQ(Parse(settings, {"--user-url", "https://flag.example/user", "--secret-key=k=v",
                               "--default-token", "T0k+/="}),
              "");
    EXPECT_FALSE(settings.UsesEmbeddedService());
    ASSERT_EQ(settings.Complete(), "");
    // The flag wins over the variable's address, and Complete() adds the slash that was missing at
    // the end.
    EXPECT_EQ(settings.userUrl, "https://flag.example/user/");
    EXPECT_EQ(settings.arUrl, "https://ar.example/ar/");
    // The verification address was not given, so it is taken from the AR address, and it is kept
    // without a final slash, unlike the other addresses.
    EXPECT_EQ(settings.verificationUrl, "https://ar.example/ar");
    EXPECT_EQ(settings.pictureServiceUrl, "https://pic.example/");
    EXPECT_EQ(settings.picUrl, "https://pic.example/Upload/Images/");
    EXPECT_EQ(settings.secretKey, "k=v");
    EXPECT_EQ(settings.defaultToken, "T0k+/=");
}

TEST(ServiceSettingsTest, GivenAddressesAreKeptAndThePictureServiceFollowsFromThePictureFolder) {
    ServiceSettings settings;
    EXPECT_EQ(Parse(settings, {"--user-url=https://u/", "--ar-url=https://a/",
                               "--verification-url=https://v/", "--pic-url=https://p/Upload/Images/"}),
              "");
    ASSERT_EQ(settings.Complete(), "");
    // A given verification address loses its final slash as well.
    EXPECT_EQ(settings.verificationUrl, "https://v");
    EXPECT_EQ(settings.picUrl, "https://p/Upload/Images/");
    EXPECT_EQ(settings.pictureServiceUrl, "https://p/");
}

// One refused command line. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct BadCase {
    const char* name;
    std::vector<const char*> args;
    const char* error;  // a part of the message
};

class ServiceSettingsErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ServiceSettingsErrorTest, IsRefusedWithAReason) {
    const BadCase& c = GetParam();
    ServiceSettings settings;
    std::string error = Parse(settings, c.args);
    // Some mistakes show only once all flags are read, such as a user address without an AR
    // address, so Complete() is asked when parsing found nothing wrong.
    if (error.empty()) error = settings.Complete();
    EXPECT_THAT(error, HasSubstr(c.error));
}

// The cases about a malformed user address give valid AR and picture addresses too, so that a
// missing address cannot be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceSettingsErrorTest,
    ::testing::Values(
        BadCase{"MissingValue", {"--user-url"}, "--user-url needs a value"},
        BadCase{"EmptyValue", {"--secret-key="}, "not empty"},
        BadCase{
            "PlainHttp",
            {"--user-url", "http://u/", "--ar-url", "https://a/", "--pic-url", "https://p/Upload/Images/"},
            "--user-url must be an https address"},
        BadCase{
            "NoHost",
            {"--user-url", "https:///x", "--ar-url", "https://a/", "--pic-url", "https://p/Upload/Images/"},
            "--user-url has no host"},
        BadCase{"QueryInBase",
                {"--user-url", "https://u/?a=1", "--ar-url", "https://a/", "--pic-url",
                 "https://p/Upload/Images/"},
                "plain base address"},
        BadCase{
            "OnlyOneServiceAddress", {"--user-url", "https://u/"}, "--user-url and --ar-url are both needed"},
        BadCase{"NoPictureAddress", {"--user-url", "https://u/", "--ar-url", "https://a/"}, "--pic-url or"},
        BadCase{"PictureFolderElsewhere",
                {"--user-url", "https://u/", "--ar-url", "https://a/", "--pic-url", "https://p/pics/"},
                "--picture-service-url is needed"},
        BadCase{"MissingCaFile", {"--ca-file", "/nonexistent/ca.pem"}, "--ca-file: no such file"},
        BadCase{"UnknownFlag", {"--users-url", "https://u/"}, "not ours: --users-url"}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings a standalone service prints and writes to its endpoints.json, taken with one flag.
TEST(ServiceSettingsTest, ServiceEndpointsFileGivesEveryAddressAndTheCaFileAFlagDidNotGive) {
    testsupport::TempDir dir;
    testsupport::ReferenceServiceFixture reference;
    ASSERT_EQ(reference.Start(testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service")), "");
    const server::Endpoints& e = reference.endpoints();
    // The service writes this file into the folder named in its options, so the path is of use
    // only after Start() has succeeded.
    const std::string file = (dir.Path() / "service" / "endpoints.json").string();

    ServiceSettings settings;
    ASSERT_EQ(Parse(settings, {"--service-endpoints", file.c_str()}), "");
    ASSERT_EQ(settings.Complete(), "");
    EXPECT_FALSE(settings.UsesEmbeddedService());
    EXPECT_EQ(settings.userUrl, e.UserIP);
    EXPECT_EQ(settings.arUrl, e.ArIP);
    EXPECT_EQ(settings.verificationUrl, e.VerificationIP);
    EXPECT_EQ(settings.picUrl, e.PicIP);
    EXPECT_EQ(settings.pictureServiceUrl, e.PictureService);
    EXPECT_EQ(settings.caFile, e.CAFile);

    // A flag of its own wins, wherever it stands; so does a variable.
    ServiceSettings flagged = ServiceSettings::FromEnvironment([](const char* name) -> const char* {
        return std::string(name) == "FURNISH_AR_URL" ? "https://ar.example/" : nullptr;
    });
    // The user address stands before the file here, so it would be overwritten if values were
    // applied in the order of the flags. picUrl is set by neither flag nor variable and still
    // comes from the file.
    ASSERT_EQ(Parse(flagged, {"--user-url=https://user.example/", "--service-endpoints", file.c_str()}), "");
    ASSERT_EQ(flagged.Complete(), "");
    EXPECT_EQ(flagged.userUrl, "https://user.example/");
    EXPECT_EQ(flagged.arUrl, "https://ar.example/");
    EXPECT_EQ(flagged.picUrl, e.PicIP);

    // A file that is missing, not JSON, or without the two service addresses is refused by name.
    const auto write = [&](const char* name, const char* text) {
        const std::string path = (dir.Path() / name).string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    };
    // The last file has both addresses, but UserIP is a number, so the type of a value is checked
    // as well as its presence.
    const std::string bad[] = {(dir.Path() / "missing.json").string(), write("broken.json", "{\"UserIP\":"),
                               write("half.json", R"({"UserIP": "https://u.example/"})"),
                               write("typed.json", R"({"UserIP": 7, "ArIP": "https://a.example/"})")};
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        ServiceSettings refused;
        // Parsing accepts even a path that does not exist; the file is judged in Complete(), whose
        // message has to name the flag.
        ASSERT_EQ(Parse(refused, {"--service-endpoints", path.c_str()}), "");
        EXPECT_THAT(refused.Complete(), HasSubstr("--service-endpoints"));
    }
}

TEST(ServiceSettingsTest, HelpNamesEveryFlagAndItsVariable) {
    // Only parts of the text are compared, so its wording and layout can change as long as these
    // names stay in it.
    const std::string help = ServiceSettings::HelpText();
    for (const char* part :
         {"--user-url", "--ar-url", "--verification-url", "--pic-url", "--picture-service-url", "--ca-file",
          "--secret-key", "--default-token", "FURNISH_USER_URL", "FURNISH_CA_FILE"})
        EXPECT_THAT(help, HasSubstr(part));
}

}  // namespace
}  // namespace furnish
