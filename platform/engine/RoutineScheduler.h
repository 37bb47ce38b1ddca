#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Routine.h"

namespace platform {

class Component;

struct RoutineEntry {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::weak_ptr<RoutineEntry> parent;  // a routine that awaits this one
    std::weak_ptr<RoutineEntry> child;   // the routine this one awaits
    bool executing = false;
    bool stopped = false;
    bool finished = false;
};

// Runs the routines of one engine. A routine being executed is never destroyed under itself:
// stopping it only marks it, and its frame is released when it next suspends.
class RoutineScheduler {
public:
    enum class Phase { Routines, EndOfFrame };

    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine, RoutineEntry* parent = nullptr);
    void Stop(const std::shared_ptr<RoutineEntry>& entry);
    void StopAll(Component* owner);
    // Resumes every routine whose wait is over in this phase of frame `frame` at time `time`.
    void Tick(Phase phase, int64_t frame, double time);
    size_t RunningCount() const;
    bool InEndOfFrame() const { return inEndOfFrame_; }
    // Stops everything (engine shutdown).
    void Clear();

private:
    void Resume(const std::shared_ptr<RoutineEntry>& entry);
    void Finish(const std::shared_ptr<RoutineEntry>& entry);
    bool Ready(RoutineEntry& entry, Phase phase, int64_t frame, double time) const;

    std::vector<std::shared_ptr<RoutineEntry>> entries_;
    bool inEndOfFrame_ = false;
};

}  // namespace platform
