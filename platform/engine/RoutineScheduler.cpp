/*
 * Owns the coroutine frames of started routines and resumes each when its wait is met. Start runs
 * a routine up to its first wait; Tick then tests the listed entries with Ready and passes those
 * that may go on to Resume. When a routine ends or is stopped, Finish destroys its frame, lowers
 * its owner's count and may resume a waiting parent. The executing flag keeps a frame from being
 * destroyed while its own code is running.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>

#include "platform/engine/Component.h"

namespace platform {

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, RoutineEntry* parent) {
    auto entry = std::make_shared<RoutineEntry>();
    entry->handle = routine.Release();
    entry->owner = owner;
    entry->handle.promise().entry = entry.get();
    if (parent) {
        for (const auto& e : entries_) {
            if (e.get() == parent) {
                entry->parent = e;
                break;
            }
        }
    }
    if (owner) ++owner->routineCount_;
    // Listed before it runs, since a child it starts at once looks here for its parent.
    entries_.push_back(entry);
    RoutineHandle handle{std::weak_ptr<RoutineEntry>(entry)};
    Resume(entry);
    return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineEntry>& entry) {
    entry->executing = true;
    entry->handle.resume();
    entry->executing = false;
    if (entry->handle.done()) entry->finished = true;
    if (entry->finished || entry->stopped) Finish(entry);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineEntry>& entry) {
    bool ranToEnd = !entry->stopped;
    entry->finished = true;
    if (entry->handle) {
        Routine::Handle h = entry->handle;
        // Cleared before destroy, as destructors of the routine's locals may call back into the
        // scheduler and must not find the old handle.
        entry->handle = {};
        h.destroy();
    }
    if (entry->owner) {
        --entry->owner->routineCount_;
        entry->owner = nullptr;
    }
    // A stopped child does not resume its parent here; Ready lets the parent go on in a later
    // frame.
    if (!ranToEnd) return;
    // A routine awaiting this one goes on at once.
    if (auto parent = entry->parent.lock()) {
        auto child = parent->child.lock();
        if (child == entry && !parent->finished && !parent->stopped && !parent->executing && parent->handle) {
            parent->child.reset();
            Resume(parent);
        }
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineEntry>& entry) {
    if (entry->finished || entry->stopped) return;
    entry->stopped = true;
    if (auto child = entry->child.lock()) Stop(child);
    // An executing routine is only marked; Resume finishes it once its code suspends or returns.
    if (!entry->executing) Finish(entry);
}

void RoutineScheduler::StopAll(Component* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    std::vector<std::shared_ptr<RoutineEntry>> mine;
    for (const auto& e : entries_) {
        if (e->owner == owner && !e->finished) mine.push_back(e);
    }
    for (auto& e : mine)
        Stop(e);
    // Routines still executing keep their frames until they suspend, but no longer count.
    for (auto& e : mine) {
        if (e->owner == owner) {
            // The owner is dropped here so that Finish later neither lowers the count twice nor
            // touches the component.
            --owner->routineCount_;
            e->owner = nullptr;
        }
    }
}

bool RoutineScheduler::Ready(RoutineEntry& e, Phase phase, int64_t frame, double time) const {
    auto& w = e.handle.promise().wait;
    using Kind = RoutineWait::Kind;
    // Awaited in the Routines phase of frame 7, this resumes at the end of frame 7; awaited while
    // end-of-frame routines run, at the end of frame 8.
    if (w.kind == Kind::EndOfFrame) return phase == Phase::EndOfFrame && (frame > w.frame || !w.inEndOfFrame);
    if (phase != Phase::Routines || frame <= w.frame) return false;
    switch (w.kind) {
        case Kind::NextFrame:
            return true;
        case Kind::Seconds:
            return time >= w.until - 1e-9;
        case Kind::Until:
            return w.condition();
        case Kind::Operation:
            return w.operation->IsDone();
        case Kind::Routine: {
            auto other = w.other.lock();
            return !other || other->finished || other->stopped;
        }
        default:
            return true;
    }
}

void RoutineScheduler::Tick(Phase phase, int64_t frame, double time) {
    inEndOfFrame_ = phase == Phase::EndOfFrame;
    // Routines started during this pass have already run to their first wait, so they are not
    // visited.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        RoutineEntry* e = entries_[i].get();
        if (e->finished || e->stopped || e->executing || !e->handle) continue;
        if (!Ready(*e, phase, frame, time)) continue;
        std::shared_ptr<RoutineEntry> keep = entries_[i];  // Resume may start routines and grow the list
        Resume(keep);
    }
    inEndOfFrame_ = false;
    std::erase_if(entries_,
                  [](const std::shared_ptr<RoutineEntry>& e) { return e->finished && !e->executing; });
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (const auto& e : entries_)
        n += (!e->finished && !e->stopped) ? 1 : 0;
    return n;
}

void RoutineScheduler::Clear() {
    // Stop may run destructors that change entries_, so the loop goes over a copy.
    auto all = entries_;
    for (auto& e : all)
        Stop(e);
    entries_.clear();
}

}  // namespace platform
