#pragma once

namespace platform {

// Work that finishes in a later frame: a scene load, an HTTP request, a bundle load. Routines
// await one (`co_await op`) and resume in the first frame in which IsDone() reads true. Both
// calls are made on the main thread only; an implementation fed by a worker thread publishes its
// result through the MainThreadQueue so that these reads need no lock.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    // A fraction from 0 to 1; 1 once done.
    virtual float Progress() const = 0;
};

}  // namespace platform
