#pragma once

#include <memory>
#include <string>

#include "platform/render/GpuContext.h"

namespace platform {

// The GPU context every host draws with: EGL without any display (Mesa's surfaceless platform;
// llvmpipe when there is no GPU, and no X either way), drawing into an offscreen target of a
// chosen size. CreateShared makes a second EGL context in its share group (FURNISH_SHARED_CONTEXT=0
// in the environment turns that off, so everything is done on the main thread as before).
class EglGpuContext final : public GpuContext {
public:
    static std::unique_ptr<GpuContext> Create(int width, int height, std::string& error);
    ~EglGpuContext() override;

    bool MakeCurrent() override;

private:
    EglGpuContext() = default;
    std::unique_ptr<SharedGpuContext> MakeShared() override;

    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace platform
