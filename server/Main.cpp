// furnish-service: the reference seller web service as a command-line program.
#include "server/DemoSeeder.h"
#include "server/Service.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Printed as it stands. The defaults it names are plain text, so a changed default has to be
// changed here too.
constexpr const char* kHelp = R"(furnish-service: reference seller web service for Furnish (HTTPS, SQLite)

Usage: furnish-service --data DIR [options]

  --data DIR                 data folder: database, pictures, model bundles, certificates, the SMS
                             outbox (sms-outbox.jsonl) and endpoints.json. Made and filled with the
                             demo data on first start.
  --listen HOST:PORT         address to listen on (default 127.0.0.1:0, port 0 = a free port)
  --secret-key KEY           key text of the app's password digest (the app's ScrectKey setting;
                             default Fn-Demo-Key-2026)
  --default-token TOKEN      the app's signed-out token, which may read the catalogue and the
                             agreement and nothing personal
  --demo-assets DIR          model files for the demo catalogue: <Code>.bundle and <Code>.png;
                             missing ones are replaced by placeholders
  --catalogue FILE           demo catalogue JSON (default: the built-in server/demo/catalogue.json)
  --seed                     rebuild the demo catalogue and reset the demo account, then serve;
                             other accounts and their plans are kept
  --password-iterations N    PBKDF2 rounds for stored passwords (default 310000)
  --threads N                request threads; each open connection holds one (default 64)
  --log-requests             log method, path and status of every request
  --help                     this text

On start it creates, once, a CA and a server certificate for the listen host in DIR/tls, writes
DIR/endpoints.json ("UserIP", "ArIP", "VerificationIP", "PicIP", "PictureService", "CAFile") and
prints the same object. SMS codes are not sent anywhere: they are appended to DIR/sms-outbox.jsonl
and logged. Demo account: phone 13800138000, password demo1234. Stop with Ctrl-C.
)";

bool ParseListen(const std::string& text, furnish::server::Options& options) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    options.listenHost = text.substr(0, colon);
    // stoi throws when there are no digits or the number does not fit an int; both count as a
    // malformed address.
    try {
        std::size_t used = 0;
        options.port = std::stoi(text.substr(colon + 1), &used);
        // `used` has to cover everything after the colon: for "80x" stoi reads two of three
        // characters, and the text is refused. Port 0 passes and asks for a free port.
        return used == text.size() - colon - 1 && options.port >= 0 && options.port <= 65535;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Exit codes: 0 after the help text or an ordinary stop, 1 when the service cannot start, 2 for a
// command line that cannot be used.
int main(int argc, char** argv) {
    furnish::server::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current option. It captures `i` by reference and moves it
        // on, so the loop does not read the value as an option of its own.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << arg << " needs a value\n";
                std::exit(2);
            }
            out = argv[++i];
        };
        // Fetches its text through `value`, so a missing argument is reported there. Text that
        // does not start with a number, or one too large for an int, makes stoi throw and ends the
        // program with code 2.
        auto number = [&](int& out) {
            std::string text;
            value(text);
            try {
                out = std::stoi(text);
            } catch (...) {
                std::cerr << arg << " needs a number\n";
                std::exit(2);
            }
        };
        std::string listen;
        // Answers at once, so --help works without --data, and options after it are not looked at.
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--data") {
            value(options.dataDir);
        } else if (arg == "--listen") {
            value(listen);
            if (!ParseListen(listen, options)) {
                std::cerr << "--listen takes HOST:PORT\n";
                return 2;
            }
        } else if (arg == "--secret-key") {
            value(options.secretKey);
        } else if (arg == "--default-token") {
            value(options.defaultToken);
        } else if (arg == "--demo-assets") {
            value(options.demoAssetsDir);
        } else if (arg == "--catalogue") {
            value(options.catalogueFile);
        } else if (arg == "--seed") {
            options.reseed = true;
        } else if (arg == "--password-iterations") {
            number(options.passwordIterations);
        } else if (arg == "--threads") {
            number(options.threads);
        } else if (arg == "--log-requests") {
            options.logRequests = true;
        } else {
            std::cerr << "unknown option " << arg << " (see --help)\n";
            return 2;
        }
    }
    // Tested after the loop because the options may come in any order.
    if (options.dataDir.empty()) {
        std::cerr << "--data DIR is required (see --help)\n";
        return 2;
    }
    if (options.passwordIterations < 1000) {
        std::cerr << "--password-iterations must be at least 1000\n";
        return 2;
    }

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to stay ahead of the
    // Service. A thread with one of these signals unblocked could receive it and, by the default
    // action, end the process before Stop() runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    furnish::server::Service service(options);
    furnish::server::StartResult started = service.Start();
    if (!started.ok) {
        std::cerr << "furnish-service: " << started.error << '\n';
        return 1;
    }
    // endl flushes the line, so a program reading this output through a pipe gets the endpoints
    // while main sleeps in sigwait. It is printed only after a successful start.
    std::cout << started.endpoints.ToJson() << std::endl;
    int received = 0;
    // Sleeps until SIGINT or SIGTERM is pending and takes it off the queue. No signal handler
    // runs, so Stop() is called from ordinary code and may lock and join freely.
    sigwait(&signals, &received);
    service.Stop();
    return 0;
}
