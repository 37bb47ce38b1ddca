/*
 * Builds a private PostgreSQL cluster by running the installed command-line programs as child
 * processes. The constructor finds the programs, makes a temporary folder, runs initdb, appends
 * its settings and starts the server; each step needs the one before it. Run() carries out each
 * command and collects its output in a log, whose text goes into the exception when initdb or
 * createdb fails. The folder also holds the Unix socket, so its path serves as the host in
 * connection URIs.
 */
#include "tests/support/PostgresCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

constexpr int kPort = 5432;  // the socket's name; nothing listens on TCP
// The role initdb creates as superuser; createdb and the URIs connect as it.
constexpr const char* kUser = "furnish";

// Runs a program (as `nobody` when this process is root) with its output appended to `log`;
// returns its exit status.
int Run(std::vector<std::string> argv, const std::string& log) {
    if (::geteuid() == 0) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
    }
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Opened before setpriv changes the user, so as root the program writes to the log through
        // inherited descriptors. The copies made by dup2 lack the close-on-exec flag and survive
        // the exec, while `fd` itself does not.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // An empty stdin keeps a program from waiting for terminal input.
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry the child's status would be lost.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that could not be executed gives 127 and one killed by a signal -1, so callers
    // need only compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string PostgresCluster::ProgramFolder() {
    namespace fs = std::filesystem;
    // With an error code, a missing folder gives no entries instead of an exception, and the
    // result stays empty.
    std::error_code ec;
    std::string best;
    // Debian keeps each major version's server programs in /usr/lib/postgresql/N/bin.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        std::string bin = entry.path().string() + "/bin";
        // Paths compare as text, so ".../16/bin" wins over ".../15/bin".
        if (fs::exists(bin + "/initdb", ec) && fs::exists(bin + "/pg_ctl", ec) && bin > best) best = bin;
    }
    return best;
}

PostgresCluster::PostgresCluster(int maxConnections, bool durable) : programs_(ProgramFolder()) {
    if (programs_.empty()) throw std::runtime_error("PostgreSQL is not installed (no initdb)");
    // mkdtemp writes the final name over the X's, hence a writable array.
    char pattern[] = "/tmp/furnish-pg-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for PostgreSQL");
    folder_ = pattern;
    // mkdtemp leaves the folder to its creator alone, so `nobody` must own it before initdb runs.
    if (::geteuid() == 0) {
        passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("cannot give " + folder_ + " to nobody");
    }
    const std::string log = folder_ + "/server.log";
    const std::string data = folder_ + "/data";
    if (Run({programs_ + "/initdb", "-D", data, "-U", kUser, "--auth=trust", "-E", "UTF8", "--no-locale",
             "--no-sync"},
            log) != 0)
        throw std::runtime_error("initdb failed:\n" + ReadText(log));
    {
        // PostgreSQL takes the last value given for a setting, so appended lines override those
        // from initdb. The block closes the file before the server reads it.
        std::ofstream conf(data + "/postgresql.conf", std::ios::app);
        conf << "listen_addresses = ''\nunix_socket_directories = '" << folder_ << "'\nport = " << kPort
             << "\nmax_connections = " << maxConnections << "\nshared_buffers = 64MB\n";
        if (!durable) conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    }
    // -w returns once the server is ready, or fails after 60 seconds.
    if (Run({programs_ + "/pg_ctl", "-D", data, "-l", folder_ + "/postgres.log", "-w", "-t", "60", "start"},
            log) != 0)
        throw std::runtime_error("PostgreSQL did not start:\n" + ReadText(folder_ + "/postgres.log"));
    started_ = true;
}

PostgresCluster::~PostgresCluster() {
    // An immediate stop skips the final checkpoint, as the data is deleted next; -w keeps the
    // folder until the server has gone.
    if (started_)
        Run({programs_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"},
            folder_ + "/server.log");
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string PostgresCluster::CreateDatabase(const std::string& name) {
    if (Run({programs_ + "/createdb", "-h", folder_, "-p", std::to_string(kPort), "-U", kUser, name},
            folder_ + "/server.log") != 0)
        throw std::runtime_error("createdb " + name + " failed:\n" + ReadText(folder_ + "/server.log"));
    return Uri(name);
}

std::string PostgresCluster::Uri(const std::string& database) const {
    // An empty authority with a folder as `host` selects the socket. `database` goes in as it is,
    // so it must need no URI escaping.
    return "postgresql:///" + database + "?host=" + folder_ + "&port=" + std::to_string(kPort) +
           "&user=" + kUser;
}

}  // namespace testsupport
