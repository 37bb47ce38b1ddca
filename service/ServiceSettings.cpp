/*
 * Gathers the service settings from environment variables, command-line flags and an optional
 * endpoints file, then checks them and derives the missing addresses. The Settings table drives
 * the variables, the flags, the help text and the address checks. Precedence comes from the order
 * of calls: FromEnvironment first, then ParseFlag, which overwrites, then Complete, which lets the
 * file fill only fields that are still empty. Complete has to come last, since a flag taken after
 * it would be neither checked nor carried into the addresses derived from it.
 */
#include "service/ServiceSettings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace furnish {
namespace {

// The picture service keeps the pictures it names in this folder.
constexpr std::string_view PictureFolder = "Upload/Images/";

// One row per setting. The field is a pointer to member, so the same constant table can read or
// write that string in whichever ServiceSettings object is at hand.
struct Setting {
    std::string_view flag;
    const char* variable;
    std::string ServiceSettings::*field;
    std::string_view value;
    std::string_view help;
};

// A row added here is at once read from the environment, taken as a flag and listed in the help.
// Complete also checks it as an https address unless its field joins the exceptions there.
constexpr std::array<Setting, 9> Settings{{
    {"--service-endpoints", "FURNISH_SERVICE_ENDPOINTS", &ServiceSettings::endpointsFile, "FILE",
     "a service's endpoints.json: the addresses and CA file below that are not given"},
    {"--user-url", "FURNISH_USER_URL", &ServiceSettings::userUrl, "URL", "the user and mall service"},
    {"--ar-url", "FURNISH_AR_URL", &ServiceSettings::arUrl, "URL", "the AR model service"},
    {"--verification-url", "FURNISH_VERIFICATION_URL", &ServiceSettings::verificationUrl, "URL",
     "the SMS-code service (default: --ar-url)"},
    {"--pic-url", "FURNISH_PIC_URL", &ServiceSettings::picUrl, "URL",
     "the picture folder (default: --picture-service-url + Upload/Images/)"},
    {"--picture-service-url", "FURNISH_PICTURE_SERVICE_URL", &ServiceSettings::pictureServiceUrl, "URL",
     "the picture service (default: from --pic-url)"},
    {"--ca-file", "FURNISH_CA_FILE", &ServiceSettings::caFile, "FILE",
     "authorities to trust, PEM (default: the system's)"},
    {"--secret-key", "FURNISH_SECRET_KEY", &ServiceSettings::secretKey, "TEXT",
     "key text of the password digest, shared with the service"},
    {"--default-token", "FURNISH_DEFAULT_TOKEN", &ServiceSettings::defaultToken, "TEXT",
     "access token sent while signed out"},
}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A base address that paths are appended to: https, a host, nothing that would end the path.
std::string CheckBaseUrl(std::string_view flag, const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (!StartsWithNoCase(url, scheme))
        return std::string(flag) + " must be an https address, not '" + url + "'";
    if (url.size() == scheme.size() || url[scheme.size()] == '/')
        return std::string(flag) + " has no host: '" + url + "'";
    // The bytes are read as unsigned, since a signed char would make UTF-8 bytes negative and they
    // would pass for control characters. A "?" or "#" would put every path appended later into the
    // query or fragment.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '?' || c == '#')
            return std::string(flag) + " must be a plain base address (no blanks, query or fragment): '" +
                   url + "'";
    }
    return {};
}

// Fills the settings still empty from a service's endpoints.json; a relative "CAFile" is taken
// from the file's folder. The empty text when it was read, else why not.
std::string ReadEndpoints(ServiceSettings& settings) {
    const std::string& path = settings.endpointsFile;
    std::ifstream in(path, std::ios::binary);
    if (!in) return "--service-endpoints: cannot read '" + path + "'";
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that the next line tests.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return "--service-endpoints: '" + path + "' is not a JSON object";
    struct Member {
        const char* key;
        std::string ServiceSettings::*field;
    };
    const Member members[] = {{"UserIP", &ServiceSettings::userUrl},
                              {"ArIP", &ServiceSettings::arUrl},
                              {"VerificationIP", &ServiceSettings::verificationUrl},
                              {"PicIP", &ServiceSettings::picUrl},
                              {"PictureService", &ServiceSettings::pictureServiceUrl},
                              {"CAFile", &ServiceSettings::caFile}};
    for (const Member& m : members) {
        auto it = json.find(m.key);
        if (it == json.end() || it->is_null()) continue;
        // The kind is checked before the field is, so a number here is an error even when a flag
        // has already given that address.
        if (!it->is_string()) return "--service-endpoints: \"" + std::string(m.key) + "\" must be a text";
        std::string value = it->get<std::string>();
        if (value.empty() || !(settings.*m.field).empty()) continue;
        // With the file at /srv/a/endpoints.json, "ca.pem" becomes /srv/a/ca.pem, whatever the
        // working directory is.
        if (m.field == &ServiceSettings::caFile && std::filesystem::path(value).is_relative())
            value = (std::filesystem::path(path).parent_path() / value).string();
        settings.*m.field = std::move(value);
    }
    // Addresses from flags or variables count as well, so the file may lack a member that was
    // given there.
    if (settings.userUrl.empty() || settings.arUrl.empty())
        return "--service-endpoints: '" + path + "' has no \"UserIP\" or no \"ArIP\"";
    return {};
}

// An empty address stays empty, because Complete still has to recognise it as not given.
void EnsureClosingSlash(std::string& url) {
    if (!url.empty() && url.back() != '/') url.push_back('/');
}

}  // namespace

ServiceSettings ServiceSettings::FromEnvironment(const Environment& getenv) {
    ServiceSettings settings;
    for (const Setting& s : Settings) {
        const char* value = getenv(s.variable);
        // A variable that is set but empty counts as not set, which keeps the default key text and
        // token in place.
        if (value && *value) settings.*s.field = value;
    }
    return settings;
}

ServiceSettings ServiceSettings::FromEnvironment() {
    return FromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
}

ServiceSettings::FlagResult ServiceSettings::ParseFlag(int argc, const char* const* argv, int& index,
                                                       std::string& error) {
    std::string_view arg = argv[index];
    for (const Setting& s : Settings) {
        std::string value;
        if (arg == s.flag) {
            if (index + 1 >= argc) {
                error = std::string(s.flag) + " needs a value";
                return FlagResult::Error;
            }
            // Leaves index on the value, so the caller's own loop step moves on to the next
            // argument.
            value = argv[++index];
        } else if (arg.size() > s.flag.size() && arg.starts_with(s.flag) && arg[s.flag.size()] == '=') {
            value = arg.substr(s.flag.size() + 1);
        } else {
            continue;
        }
        // Unlike an empty variable, an empty flag value is an error and leaves the field as it
        // was.
        if (value.empty()) {
            error = std::string(s.flag) + " needs a value that is not empty";
            return FlagResult::Error;
        }
        this->*s.field = std::move(value);
        return FlagResult::Taken;
    }
    return FlagResult::NotOurs;
}

bool ServiceSettings::UsesEmbeddedService() const {
    // endpointsFile is not considered, so until Complete has read that file this can be true
    // although the file names a service.
    return userUrl.empty() && arUrl.empty() && verificationUrl.empty() && picUrl.empty() &&
           pictureServiceUrl.empty();
}

std::string ServiceSettings::Complete() {
    if (secretKey.empty()) return "--secret-key must not be empty";
    // The file comes first because the checks below, from the CA file to the embedded-service
    // test, depend on what it fills in.
    if (!endpointsFile.empty())
        if (std::string error = ReadEndpoints(*this); !error.empty()) return error;
    if (!caFile.empty()) {
        std::error_code ec;
        // With an error code the test gives false for an unreadable path instead of throwing.
        if (!std::filesystem::is_regular_file(caFile, ec)) return "--ca-file: no such file '" + caFile + "'";
    }
    if (UsesEmbeddedService()) return {};

    if (userUrl.empty() || arUrl.empty())
        return "--user-url and --ar-url are both needed once a service address is given";
    if (picUrl.empty() && pictureServiceUrl.empty())
        return "--pic-url or --picture-service-url is needed once a service address is given";

    // The slashes must be in place before the picture addresses are derived, as both the appending
    // and the ends_with test below rely on them.
    EnsureClosingSlash(userUrl);
    EnsureClosingSlash(arUrl);
    EnsureClosingSlash(pictureServiceUrl);
    EnsureClosingSlash(picUrl);
    if (verificationUrl.empty()) verificationUrl = arUrl;
    // The address copied from arUrl has just gained a closing slash, so the stripping has to
    // follow the copy.
    while (!verificationUrl.empty() && verificationUrl.back() == '/')
        verificationUrl.pop_back();
    if (picUrl.empty()) {
        picUrl = pictureServiceUrl;
        picUrl.append(PictureFolder);
    }
    if (pictureServiceUrl.empty()) {
        if (!picUrl.ends_with(PictureFolder))
            return "--picture-service-url is needed when --pic-url does not end with " +
                   std::string(PictureFolder);
        pictureServiceUrl = picUrl.substr(0, picUrl.size() - PictureFolder.size());
    }

    // Runs after the derivation so that derived addresses are checked too. An error names the
    // setting's flag even when the value came from a variable, the file or another address.
    for (const Setting& s : Settings) {
        if (s.field == &ServiceSettings::caFile || s.field == &ServiceSettings::secretKey ||
            s.field == &ServiceSettings::defaultToken || s.field == &ServiceSettings::endpointsFile)
            continue;
        if (std::string error = CheckBaseUrl(s.flag, this->*s.field); !error.empty()) return error;
    }
    return {};
}

std::string ServiceSettings::HelpText() {
    std::string text;
    for (const Setting& s : Settings) {
        std::string line = "  ";
        line.append(s.flag).append(" ").append(s.value);
        // Pads to column 30 but keeps at least two blanks: "--user-url URL" with its indent takes
        // 16 characters and gets 14 blanks, while a flag too long for the column shifts only its
        // own help.
        line.resize(std::max<size_t>(line.size() + 2, 30), ' ');
        text += line.append(s.help).append("\n");
        text.append(30, ' ').append("[").append(s.variable).append("]\n");
    }
    return text;
}

}  // namespace furnish
