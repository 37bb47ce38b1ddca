#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace furnish {

// Where the seller's web service is and what the app shares with it, as the host gives them:
// each a command-line flag (`--user-url URL` or `--user-url=URL`) or an environment variable
// (FURNISH_USER_URL); the flag wins. With no service address at all the host runs the embedded
// reference service and fills the addresses in from it.
struct ServiceSettings {
    // The key text and the signed-out token the reference service is set up with by default.
    static constexpr std::string_view DefaultSecretKey = "Fn-Demo-Key-2026";
    static constexpr std::string_view DefaultSignedOutToken = "ZnVybmlzaC1zaWduZWQtb3V0LWRlZmF1bHQtdG9rZW4=";

    std::string userUrl;                      // --user-url: the user and mall service, ends with "/"
    std::string arUrl;                        // --ar-url: the AR model service, ends with "/"
    std::string verificationUrl;              // --verification-url: the SMS-code service, no closing "/"
    std::string picUrl;                       // --pic-url: the picture folder, ends with "/"
    std::string pictureServiceUrl;            // --picture-service-url: the picture service, ends with "/"
    std::string caFile;                       // --ca-file: PEM authorities to trust instead of the system's
    std::string secretKey{DefaultSecretKey};  // --secret-key: key text of the password digest
    std::string defaultToken{DefaultSignedOutToken};  // --default-token: the signed-out access token
    // --service-endpoints: the endpoints.json a reference service writes ("UserIP", "ArIP",
    // "VerificationIP", "PicIP", "PictureService", "CAFile"); it fills in, when Complete() runs,
    // every address and the CA file that no flag or variable of its own gave.
    std::string endpointsFile;

    using Environment = std::function<const char*(const char* name)>;

    // The settings the FURNISH_* variables give, over the defaults.
    static ServiceSettings FromEnvironment(const Environment& getenv);
    static ServiceSettings FromEnvironment();

    enum class FlagResult { NotOurs, Taken, Error };
    // Takes the flag at argv[index] when it is one of the settings above, advancing `index` past
    // a separate value; on Error, `error` says what is wrong.
    FlagResult ParseFlag(int argc, const char* const* argv, int& index, std::string& error);

    // No service address was given: the embedded reference service is to be used.
    bool UsesEmbeddedService() const;

    // Checks the addresses and fills in what follows from the others: closing "/" where one
    // belongs, the SMS-code address from the AR address, the picture folder from the picture
    // service or the other way round. The empty text when the settings are usable, else why not.
    std::string Complete();

    // The flags' lines for a --help text.
    static std::string HelpText();
};

}  // namespace furnish
