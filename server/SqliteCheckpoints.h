#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace furnish::server {

// Checkpoints of one SQLite file in WAL mode, mostly off the committing threads. SQLite's own
// checkpoint runs inside the COMMIT that passes 1,000 log pages: it copies them into the database
// and syncs both files while every other writer waits (most of a busy service's slowest answers).
// Here a thread of its own copies the log in the background (PASSIVE: it holds up no reader and
// no writer) once it has grown past kBackground pages, and again as long as it grows. The log is
// only started afresh when a writer begins right after a complete checkpoint, which a background
// copy never is while writes go on; so a connection whose commit takes the log past kLimit
// checkpoints itself, by when all but the last few milliseconds' pages have been copied.
class SqliteCheckpoints {
public:
    static constexpr int kBackground = 500;  // log pages
    static constexpr int kLimit = 10000;

    explicit SqliteCheckpoints(std::string path);
    ~SqliteCheckpoints();
    SqliteCheckpoints(const SqliteCheckpoints&) = delete;
    SqliteCheckpoints& operator=(const SqliteCheckpoints&) = delete;

    // Replaces db's automatic checkpoints with these. db must be a connection to this file and
    // be closed before this is destroyed.
    void Attach(sqlite3* db);

    // Background checkpoints so far that found pages in the log copied (for tests).
    int Runs() const { return runs_.load(); }

private:
    static int AfterCommit(void* self, sqlite3* db, const char* name, int pages);
    void Loop();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::atomic<bool> pending_{false};  // a copy is wanted or running: commits need not ask again
    std::atomic<int> runs_{0};
    std::thread thread_;
};

}  // namespace furnish::server
