// The whole app's frame against the number of placed pieces, with the catalogue closed and open:
// the real program, headless with drawing on llvmpipe, signs in, scans the demo living room's
// floor, loads a sofa from the catalogue and stands N of them in a grid in front of the phone,
// then runs a fixed number of frames with every frame drawn (FURNISH_REDRAW_EVERY_FRAME=1, as a
// moving phone needs). The script marks the start and end of those frames with files; the bench
// reads the main thread's and the whole process's CPU time (/proc schedstat) as each appears.
// With nothing to set a drawn frame against, the peer is the 16.7 ms frame of 60 frames a second.
//
// Each run's peak resident memory (max RSS) is reported per round, to show whether it is the
// same each time; the peer is the same script with --no-gpu (no drawing at all).
//
// --fit-check off turns the fit-and-clearance check off (its preference in the run's data folder),
// to show what its warning outlines cost.
//
// Usage: piece_frame_bench [--app PATH] [--rounds N] [--frames F] [--pieces 0,10,20,50] [--no-memory]
//                          [--fit-check on|off]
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

std::string Script(int pieces, bool catalogueOpen, int frames, const fs::path& dir) {
    std::ostringstream s;
    s << "frames 3\ntoggle ProtocolToggle on\ntype UsernameInput 13800138000\n"
         "type PasswordInput demo1234\ntap LoginBt\nuntil visible ScanPanel 30\n"
         "camera pose 0.3 1.45 -1.6 0 10\ncamera look 0.3 0 0.4\n"
         "until visible ScanPanel/TouchLogo 10\ntouch down 0 360 640\ntouch up 0\n"
         "until visible GamePanel 5\n";
    if (pieces > 0) {
        // The first piece comes the customer's way (download, then a tap on the item); the rest
        // stand in a grid of five across, 2.3 by 1.2 metres apart.
        s << "tap MainWindow/EquListShowBt\nuntil visible ARObjItem_" << kModel << " 15\nwait 2\n"
          << "tap ARObjItem_" << kModel << "\nuntil hidden ARObjItem_" << kModel << "/Mask 60\n"
          << "tap ARObjItem_" << kModel << "\nwait 2\n";
        for (int i = 1; i < pieces; ++i)
            s << "place " << kModel << " " << -4.6 + 2.3 * (i % 5) << " " << 1.0 + 1.2 * (i / 5) << "\n";
    }
    // Up by the ceiling, looking down the room over the grid.
    s << "camera pose 0 2.6 -3 0 30\ncamera look 0 0 3.5\nwait 2\n";
    if (catalogueOpen) s << "tap MainWindow/EquListShowBt\nwait 2\n";
    s << "dump " << (dir / "start.json").string() << "\nframes " << frames << "\ndump "
      << (dir / "end.json").string() << "\nframes 3\n";
    return s.str();
}

Run RunApp(const std::string& app, int pieces, bool catalogueOpen, int frames, bool noGpu, bool fitCheck) {
    Run run;
    char pattern[] = "/tmp/furnish-pieces-XXXXXX";
    if (!mkdtemp(pattern)) return run;
    const fs::path dir = pattern;
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << Script(pieces, catalogueOpen, frames, dir);
    if (!fitCheck) {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "prefs.json") << "{\"CheckFit\": \"0\"}\n";
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        setenv("FURNISH_REDRAW_EVERY_FRAME", "1", 1);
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

}  // namespace

int main(int argc, char** argv) {
    std::string app = FURNISH_APP_PATH;
    int rounds = 3, frames = 120;
    bool memory = true, fitCheck = true;
    std::vector<int> counts = {0, 10, 20, 50};
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--app") && value)
            app = argv[++i];
        else if (!std::strcmp(argv[i], "--rounds") && value)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && value)
            frames = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--pieces") && value)
            counts = ParseCounts(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-memory"))
            memory = false;
        else if (!std::strcmp(argv[i], "--fit-check") && value)
            fitCheck = std::strcmp(argv[++i], "off") != 0;
    }
    struct Row {
        int pieces;
        bool open;
        double main, total, wall;
        std::vector<double> rss;
    };
    std::vector<Row> rows;
    for (int pieces : counts) {
        for (bool open : {false, true}) {
            std::vector<double> main, total, wall, rss;
            for (int round = 0; round < rounds; ++round) {
                const Run run = RunApp(app, pieces, open, frames, false, fitCheck);
                if (!run.ok) return 1;
                main.push_back(run.mainMsPerFrame);
                total.push_back(run.totalMsPerFrame);
                wall.push_back(run.wallMsPerFrame);
                rss.push_back(run.maxRssMb);
            }
            rows.push_back({pieces, open, benchsupport::Median(main), benchsupport::Median(total),
                            benchsupport::Median(wall), rss});
        }
    }
    std::printf(
        "whole-app frame, every frame drawn (median of %d runs, %d frames each; share of a %.1f ms frame)\n",
        rounds, frames, kFrameMs);
    std::printf("%7s %10s %22s %22s %12s\n", "pieces", "catalogue", "main thread ms", "process CPU ms",
                "wall ms");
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
    if (!memory) return 0;
    std::printf("peak resident memory (max RSS, MB) of the same script, catalogue open, each run:\n");
    for (int pieces : counts) {
        std::vector<double> drawn, noGpu;
        for (const Row& r : rows)
            if (r.open && r.pieces == pieces) drawn = r.rss;
        for (int round = 0; round < rounds; ++round) {
            const Run run = RunApp(app, pieces, true, frames, true, fitCheck);
            if (!run.ok) return 1;
            noGpu.push_back(run.maxRssMb);
        }
        auto list = [](const std::vector<double>& v) {
            std::string out;
            char item[32];
            for (double mb : v) {
                std::snprintf(item, sizeof item, out.empty() ? "%.0f" : " %.0f", mb);
                out += item;
            }
            return out;
        };
        const double median = benchsupport::Median(drawn), peer = benchsupport::Median(noGpu);
        double low = drawn[0], high = drawn[0];
        for (double mb : drawn)
            low = std::min(low, mb), high = std::max(high, mb);
        std::printf(
            "  %2d pieces: drawn %s; --no-gpu %s; drawn / --no-gpu %.2f; spread of drawn runs %.0f MB\n",
            pieces, list(drawn).c_str(), list(noGpu).c_str(), median / peer, high - low);
    }
    return 0;
}
