/*
 * Makes textures on a thread of its own, in a GL context shared with the main one. Create starts
 * the thread and waits until it reports whether its context is current. Make queues an order and
 * returns a job, whose future receives the texture or an error once Run has handled the order. The
 * mutex guards the queue and the stop flag.
 */
#include "platform/render/TextureWorker.h"

#include <chrono>
#include <new>
#include <utility>

namespace platform {

bool TextureWorker::Job::Done() const {
    return made_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void TextureWorker::Job::Wait() const {
    made_.wait();
}

// Blocks until the result is there and uses up the future, so call it once per job.
std::unique_ptr<Texture> TextureWorker::Job::Take(std::string& error) {
    try {
        Made made = made_.get();
        error = std::move(made.error);
        return std::move(made.texture);
    } catch (const std::future_error&) {
        error = "the texture worker stopped before making it";
        return nullptr;
    }
}

TextureWorker::TextureWorker(std::unique_ptr<SharedGpuContext> context) : context_(std::move(context)) {}

std::unique_ptr<TextureWorker> TextureWorker::Create(GpuContext& context) {
    std::unique_ptr<SharedGpuContext> shared = context.CreateShared();
    if (!shared) return nullptr;
    std::unique_ptr<TextureWorker> worker(new TextureWorker(std::move(shared)));
    std::promise<bool> started;
    std::future<bool> current = started.get_future();
    worker->thread_ = std::thread(&TextureWorker::Run, worker.get(), std::move(started));
    if (!current.get()) return nullptr;  // the thread has ended; the destructor joins it
    return worker;
}

TextureWorker::~TextureWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the thread cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<TextureWorker::Job> TextureWorker::Make(std::shared_ptr<const Picture> picture) {
    auto job = std::make_shared<Job>();
    Order order{std::move(picture), {}};
    // Taken before the order moves into the queue, as the promise leaves with it.
    job->made_ = order.made.get_future();
    {
        std::lock_guard lock(mutex_);
        orders_.push_back(std::move(order));
    }
    wake_.notify_one();
    return job;
}

void TextureWorker::Run(std::promise<bool> started) {
    const bool current = context_->MakeCurrent();
    started.set_value(current);
    if (!current) return;
    for (;;) {
        Order order;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !orders_.empty(); });
            // Stopping comes before waiting orders, which are dropped.
            if (stopping_) break;
            order = std::move(orders_.front());
            orders_.pop_front();
        }
        Job::Made made;
        try {
            made.texture = Texture::Create(*order.picture, made.error);
        } catch (const std::bad_alloc&) {
            made.error = "out of memory while making its texture";
        }
        // Bound here it would stay alive after the main context deletes it, until the next one.
        glBindTexture(GL_TEXTURE_2D, 0);
        // Every command for it is done before the main context may draw with it.
        glFinish();
        order.made.set_value(std::move(made));
    }
    {
        std::lock_guard lock(mutex_);
        // Destroying an unfulfilled promise readies its future with an error, so waiting jobs wake
        // and Take reports it.
        orders_.clear();
    }
    context_->Release();
}

}  // namespace platform
