// The whole app's frame against the number of placed pieces, with the catalogue closed and open:
// the real program, headless with drawing on llvmpipe, signs in, scans the demo living room's
// floor, loads a sofa from the catalogue and stands N of them, then runs a fixed number of frames
// with every frame drawn (FURNISH_REDRAW_EVERY_FRAME=1, as a moving phone needs). The script marks
// the start and end of those frames with files; the bench reads the main thread's and the whole
// process's CPU time (/proc schedstat) as each appears. With nothing to set a drawn frame against,
// the peer is the 16.7 ms frame of 60 frames a second.
//
// --layout room (the default) stands the pieces inside the living room's walls, five across a
// metre apart in rows 0.3 m deep (fifty sofas cannot stand apart on its 20 m², so they overlap),
// seen from up by the ceiling at the south wall. --layout grid is the older layout: a grid of five
// across 2.3 by 1.2 m apart that reaches far past the walls, seen from behind the south wall, so
// that the room hides most of what is drawn.
//
// --fit-check on turns the fit-and-clearance check on (off by default, through its preference in
// the run's data folder): pieces that overlap or cross a wall then get warning outlines, the
// worst case for the outline passes. --occlusion off turns hiding the pieces behind the room off
// (the same way), to show what it costs.
//
// --peer-app PATH runs a second binary in turn with the first, round by round, and reports both
// and their ratio (before / after of a change in one run). --cores N holds the app to the last N
// cores the bench may use and runs llvmpipe with N threads (LP_NUM_THREADS): a 4-core phone is
// `flock /work/bench.lock taskset -c 8-14 piece_frame_bench --cores 4` (cores 11-14).
//
// Each run's peak resident memory (max RSS) is reported per round, to show whether it is the
// same each time; the peer is the same script with --no-gpu (no drawing at all).
//
// Usage: piece_frame_bench [--app PATH] [--peer-app PATH] [--rounds N] [--frames F]
//                          [--pieces 0,10,20,50] [--no-memory] [--fit-check on|off]
//                          [--occlusion on|off] [--layout room|grid] [--cores N]
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CommandTiming.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameMs = 1000.0 / 60;
constexpr const char* kModel = "sofa-nordic-3";

// Nanoseconds a thread has run, from /proc/PID/task/TID/schedstat; -1 when it is gone.
double ThreadRunNs(const fs::path& task) {
    std::ifstream in(task / "schedstat");
    double ns = -1;
    if (!(in >> ns)) return -1;
    return ns;
}

struct Cpu {
    double mainMs = 0;
    double totalMs = 0;
};

// The main thread's and every live thread's run time of `pid`.
Cpu Sample(pid_t pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    Cpu cpu;
    cpu.mainMs = ThreadRunNs(proc / "task" / std::to_string(pid)) / 1e6;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(proc / "task", error)) {
        const double ns = ThreadRunNs(task.path());
        if (ns > 0) cpu.totalMs += ns / 1e6;
    }
    return cpu;
}

struct Run {
    bool ok = false;
    double mainMsPerFrame = 0;
    double totalMsPerFrame = 0;
    double wallMsPerFrame = 0;
    double maxRssMb = 0;
};

struct Options {
    int frames = 120;
    bool fitCheck = false;
    bool occlusion = true;
    bool roomLayout = true;
    int cores = 0;  // 0: as many as the bench has
};

std::string Script(int pieces, bool catalogueOpen, const Options& options, const fs::path& dir) {
    std::ostringstream s;
    s << "frames 3\ntoggle ProtocolToggle on\ntype UsernameInput 13800138000\n"
         "type PasswordInput demo1234\ntap LoginBt\nuntil visible ScanPanel 30\n"
         "camera pose 0.3 1.45 -1.6 0 10\ncamera look 0.3 0 0.4\n"
         "until visible ScanPanel/TouchLogo 10\ntouch down 0 360 640\ntouch up 0\n"
         "until visible GamePanel 5\n";
    if (pieces > 0) {
        // The first piece comes the customer's way (download, then a tap on the item); the rest
        // stand in rows of five.
        s << "tap MainWindow/EquListShowBt\nuntil visible ARObjItem_" << kModel << " 15\nwait 2\n"
          << "tap ARObjItem_" << kModel << "\nuntil hidden ARObjItem_" << kModel << "/Mask 60\n"
          << "tap ARObjItem_" << kModel << "\nwait 2\n";
        for (int i = 1; i < pieces; ++i) {
            if (options.roomLayout)
                s << "place " << kModel << " " << -2.0 + 1.0 * (i % 5) << " " << -1.4 + 0.3 * (i / 5) << "\n";
            else
                s << "place " << kModel << " " << -4.6 + 2.3 * (i % 5) << " " << 1.0 + 1.2 * (i / 5) << "\n";
        }
    }
    // Up by the ceiling, looking down the room over the pieces.
    if (options.roomLayout)
        s << "camera pose 0 2.45 -1.95 0 30\ncamera look 0 0 1.0\nwait 2\n";
    else
        s << "camera pose 0 2.6 -3 0 30\ncamera look 0 0 3.5\nwait 2\n";
    if (catalogueOpen) s << "tap MainWindow/EquListShowBt\nwait 2\n";
    s << "dump " << (dir / "start.json").string() << "\nframes " << options.frames << "\ndump "
      << (dir / "end.json").string() << "\nframes 3\n";
    return s.str();
}

// The last `count` cores of those this process may run on (all of them for 0 or too many).
cpu_set_t LastCores(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    if (count <= 0 || count >= CPU_COUNT(&allowed)) return allowed;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && count > 0; --cpu) {
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen), --count;
    }
    return chosen;
}

Run RunApp(const std::string& app, int pieces, bool catalogueOpen, const Options& options, bool noGpu) {
    const int frames = options.frames;
    Run run;
    char pattern[] = "/tmp/furnish-pieces-XXXXXX";
    if (!mkdtemp(pattern)) return run;
    const fs::path dir = pattern;
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << Script(pieces, catalogueOpen, options, dir);
    if (!options.fitCheck || !options.occlusion) {
        fs::create_directories(dir / "data");
        std::ofstream prefs(dir / "data" / "prefs.json");
        prefs << "{\"CheckFit\": \"" << (options.fitCheck ? 1 : 0) << "\", \"RoomOcclusion\": \""
              << (options.occlusion ? 1 : 0) << "\"}\n";
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        setenv("FURNISH_REDRAW_EVERY_FRAME", "1", 1);
        if (options.cores > 0) {
            const cpu_set_t cores = LastCores(options.cores);
            sched_setaffinity(0, sizeof cores, &cores);
            setenv("LP_NUM_THREADS", std::to_string(options.cores).c_str(), 1);
        }
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen((dir / "log.txt").c_str(), "w", stderr);
        const std::string data = (dir / "data").string();
        execl(app.c_str(), app.c_str(), noGpu ? "--no-gpu" : "--headless", "--data", data.c_str(), "--script",
              script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Polls for the two marks; a mark's file is whole once the next one (or the exit) comes, but
    // its appearing is what times it.
    Cpu start, end;
    benchsupport::Clock::time_point startWall, endWall;
    bool started = false, ended = false;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        if (!started && fs::exists(dir / "start.json")) {
            start = Sample(child), startWall = benchsupport::Clock::now(), started = true;
        } else if (started && !ended && fs::exists(dir / "end.json")) {
            end = Sample(child), endWall = benchsupport::Clock::now(), ended = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ended) {
        std::fprintf(stderr, "piece_frame_bench: the app failed with %d pieces (see %s)\n", pieces,
                     (dir / "log.txt").c_str());
        return run;
    }
    run.ok = true;
    run.mainMsPerFrame = (end.mainMs - start.mainMs) / frames;
    run.totalMsPerFrame = (end.totalMs - start.totalMs) / frames;
    run.wallMsPerFrame = benchsupport::Seconds(endWall - startWall) * 1000 / frames;
    run.maxRssMb = static_cast<double>(usage.ru_maxrss) / 1024;
    std::error_code error;
    fs::remove_all(dir, error);
    return run;
}

std::vector<int> ParseCounts(const char* text) {
    std::vector<int> counts;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        counts.push_back(std::atoi(item.c_str()));
    return counts;
}

struct Row {
    int pieces;
    bool open;
    double main, total, wall;
    std::vector<double> rss;
};

std::string List(const std::vector<double>& values) {
    std::string out;
    char item[32];
    for (double mb : values) {
        std::snprintf(item, sizeof item, out.empty() ? "%.0f" : " %.0f", mb);
        out += item;
    }
    return out;
}

void PrintRows(const char* label, const std::vector<Row>& rows) {
    std::printf("%s\n%7s %10s %22s %22s %12s\n", label, "pieces", "catalogue", "main thread ms",
                "process CPU ms", "wall ms");
    for (const Row& r : rows)
        std::printf("%7d %10s %12.2f = %5.2f %12.2f = %5.2f %12.2f\n", r.pieces, r.open ? "open" : "closed",
                    r.main, r.main / kFrameMs, r.total, r.total / kFrameMs, r.wall);
    // Per extra piece and what the open catalogue adds, from the rows' differences.
    for (bool open : {false, true}) {
        const Row* none = nullptr;
        for (const Row& r : rows)
            if (r.open == open && r.pieces == 0) none = &r;
        if (!none) continue;
        for (const Row& r : rows) {
            if (r.open != open || r.pieces == 0) continue;
            std::printf(
                "  catalogue %-6s each extra piece up to %2d: %.3f ms process CPU, %.3f ms main thread\n",
                open ? "open," : "closed,", r.pieces, (r.total - none->total) / r.pieces,
                (r.main - none->main) / r.pieces);
        }
    }
    for (const Row& r : rows) {
        if (!r.open) continue;
        for (const Row& c : rows)
            if (!c.open && c.pieces == r.pieces)
                std::printf(
                    "  the open catalogue adds, %2d pieces: %.2f ms process CPU, %.2f ms main thread\n",
                    r.pieces, r.total - c.total, r.main - c.main);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> apps = {FURNISH_APP_PATH};
    std::string peer;
    int rounds = 3;
    bool memory = true;
    Options options;
    std::vector<int> counts = {0, 10, 20, 50};
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--app") && value)
            apps[0] = argv[++i];
        else if (!std::strcmp(argv[i], "--peer-app") && value)
            peer = argv[++i];
        else if (!std::strcmp(argv[i], "--rounds") && value)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && value)
            options.frames = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--pieces") && value)
            counts = ParseCounts(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-memory"))
            memory = false;
        else if (!std::strcmp(argv[i], "--fit-check") && value)
            options.fitCheck = std::strcmp(argv[++i], "off") != 0;
        else if (!std::strcmp(argv[i], "--occlusion") && value)
            options.occlusion = std::strcmp(argv[++i], "off") != 0;
        else if (!std::strcmp(argv[i], "--layout") && value)
            options.roomLayout = std::strcmp(argv[++i], "grid") != 0;
        else if (!std::strcmp(argv[i], "--cores") && value)
            options.cores = std::max(0, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: piece_frame_bench [--app PATH] [--peer-app PATH] [--rounds N] [--frames F]\n"
                         "                         [--pieces 0,10,20,50] [--no-memory] [--fit-check on|off]\n"
                         "                         [--occlusion on|off] [--layout room|grid] [--cores N]\n");
            return 2;
        }
    }
    if (!peer.empty()) apps.push_back(peer);
    // rows[a]: the rows of apps[a]; the binaries take turns within each round.
    std::vector<std::vector<Row>> rows(apps.size());
    for (int pieces : counts) {
        for (bool open : {false, true}) {
            std::vector<std::vector<double>> main(apps.size()), total(apps.size()), wall(apps.size()),
                rss(apps.size());
            for (int round = 0; round < rounds; ++round) {
                for (std::size_t a = 0; a < apps.size(); ++a) {
                    const Run run = RunApp(apps[a], pieces, open, options, false);
                    if (!run.ok) return 1;
                    main[a].push_back(run.mainMsPerFrame);
                    total[a].push_back(run.totalMsPerFrame);
                    wall[a].push_back(run.wallMsPerFrame);
                    rss[a].push_back(run.maxRssMb);
                }
            }
            for (std::size_t a = 0; a < apps.size(); ++a)
                rows[a].push_back({pieces, open, benchsupport::Median(main[a]),
                                   benchsupport::Median(total[a]), benchsupport::Median(wall[a]), rss[a]});
        }
    }
    std::printf(
        "whole-app frame, every frame drawn (median of %d runs, %d frames each; share of a %.1f ms frame)\n"
        "layout %s, fit check %s, occlusion by the room %s, %s\n",
        rounds, options.frames, kFrameMs, options.roomLayout ? "room" : "grid",
        options.fitCheck ? "on" : "off", options.occlusion ? "on" : "off",
        options.cores > 0
            ? (std::to_string(options.cores) + " cores, LP_NUM_THREADS=" + std::to_string(options.cores))
                  .c_str()
            : "all the bench's cores");
    for (std::size_t a = 0; a < apps.size(); ++a)
        PrintRows(("app: " + apps[a]).c_str(), rows[a]);
    if (apps.size() > 1) {
        std::printf("app / peer-app (process CPU, main thread):\n");
        for (std::size_t r = 0; r < rows[0].size(); ++r)
            std::printf("%7d %10s %8.2f %8.2f\n", rows[0][r].pieces, rows[0][r].open ? "open" : "closed",
                        rows[0][r].total / rows[1][r].total, rows[0][r].main / rows[1][r].main);
    }
    if (!memory) return 0;
    std::printf("peak resident memory (max RSS, MB) of the same script, catalogue open, each run:\n");
    for (int pieces : counts) {
        std::vector<double> noGpu;
        for (int round = 0; round < rounds; ++round) {
            const Run run = RunApp(apps[0], pieces, true, options, true);
            if (!run.ok) return 1;
            noGpu.push_back(run.maxRssMb);
        }
        for (std::size_t a = 0; a < apps.size(); ++a) {
            std::vector<double> drawn;
            for (const Row& r : rows[a])
                if (r.open && r.pieces == pieces) drawn = r.rss;
            const double median = benchsupport::Median(drawn), peerRss = benchsupport::Median(noGpu);
            double low = drawn[0], high = drawn[0];
            for (double mb : drawn)
                low = std::min(low, mb), high = std::max(high, mb);
            std::printf(
                "  %2d pieces%s: drawn %s; --no-gpu %s; drawn / --no-gpu %.2f; spread of drawn runs %.0f "
                "MB\n",
                pieces, a == 0 ? "" : " (peer-app)", List(drawn).c_str(), List(noGpu).c_str(),
                median / peerRss, high - low);
        }
    }
    return 0;
}
