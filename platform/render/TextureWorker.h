#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/Picture.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Texture.h"

namespace platform {

// Makes pictures' textures on a thread of its own, in a context that shares the main one's
// objects (GpuContext::CreateShared), so that the main thread's frames pay neither a texture's
// storage (which the driver allocates and clears: on llvmpipe 22 MB for a 2048² picture, 16–18 ms
// of page faults when the memory is new to the process) nor its levels. The worker makes
// textures and nothing else. Each is handed over only once the worker's GL for it has finished
// (glFinish there), so the main context never samples one part-way; the main context binds it
// afresh at its first draw, which is what shows it the worker's content.
class TextureWorker {
public:
    // A texture being made, polled or waited for on the main thread.
    class Job {
    public:
        // Whether the texture is made (or the picture refused).
        bool Done() const;
        // Blocks until Done.
        void Wait() const;
        // Once Done, and once: the texture, or null with `error` set for a picture that cannot be one.
        std::unique_ptr<Texture> Take(std::string& error);

    private:
        friend class TextureWorker;
        struct Made {
            std::unique_ptr<Texture> texture;
            std::string error;
        };
        std::future<Made> made_;
    };

    // Null when `context` makes no shared context, or the worker's thread cannot make it current:
    // the caller then makes its textures itself, as before. Called with `context` current.
    static std::unique_ptr<TextureWorker> Create(GpuContext& context);
    // Finishes the texture being made and drops the ones not begun (their jobs never end). The
    // textures made go with their jobs: a job must not outlive the main context.
    ~TextureWorker();
    TextureWorker(const TextureWorker&) = delete;
    TextureWorker& operator=(const TextureWorker&) = delete;

    // Queues `picture`, held until its texture is made; textures are made in the order asked.
    std::shared_ptr<Job> Make(std::shared_ptr<const Picture> picture);

private:
    struct Order {
        std::shared_ptr<const Picture> picture;
        std::promise<Job::Made> made;
    };
    explicit TextureWorker(std::unique_ptr<SharedGpuContext> context);
    void Run(std::promise<bool> started);

    std::unique_ptr<SharedGpuContext> context_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Order> orders_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
