/*
 * Creates OpenGL 3.3 core contexts through EGL with no window surface, so drawing goes to the
 * target set up by InitTarget. Create goes through display, API, context and target in that order,
 * and the first failure returns null with a text in error. MakeShared adds a context in the same
 * share group, which another thread can make current.
 */
#include "platform/host/EglGpuContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// eglGetError reports the calling thread's latest EGL call and resets the code, so this has to run
// before any other EGL call follows the failed one.
std::string EglErrorText(const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04X)", what, eglGetError());
    return buffer;
}

// OpenGL 3.3 core, for the main context and the ones sharing it alike.
constexpr EGLint kAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION,
                                  3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                  EGL_NONE};

// Owns the context but not the display, which it shares with the main context.
class EglSharedContext final : public SharedGpuContext {
public:
    EglSharedContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~EglSharedContext() override { eglDestroyContext(display_, context_); }
    bool MakeCurrent() override {
        // The client API is the calling thread's own state: a new thread starts with OpenGL ES.
        return eglBindAPI(EGL_OPENGL_API) &&
               eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    // A context can be current on only one thread at a time, so another thread can take this one
    // only after the release.
    void Release() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

private:
    EGLDisplay display_;
    EGLContext context_;
};

}  // namespace

std::unique_ptr<SharedGpuContext> EglGpuContext::MakeShared() {
    if (!eglBindAPI(EGL_OPENGL_API)) return nullptr;
    // Passing context_ shares textures and buffers between the two; container objects such as
    // framebuffers and vertex arrays stay separate for each context.
    EGLContext shared = eglCreateContext(display_, EGL_NO_CONFIG_KHR, context_, kAttributes);
    if (shared == EGL_NO_CONTEXT) return nullptr;
    return std::make_unique<EglSharedContext>(display_, shared);
}

std::unique_ptr<GpuContext> EglGpuContext::Create(int width, int height, std::string& error) {
    if (!ValidSize(width, height)) {
        error = "headless target size out of range";
        return nullptr;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = EglErrorText("eglGetPlatformDisplay(surfaceless)");
        return nullptr;
    }
    // The display is one per process and is never terminated: terminating it would pull it from
    // under any other live context, and initialising it again is free.
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = EglErrorText("eglInitialize");
        return nullptr;
    }
    // Has to come before eglCreateContext, which makes a context for whichever API is bound,
    // OpenGL ES by default.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = EglErrorText("eglBindAPI(OpenGL)");
        return nullptr;
    }
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = EglErrorText("eglCreateContext(OpenGL 3.3 core, no config)");
        return nullptr;
    }
    // From here on the result owns the context, so the early returns below destroy it through the
    // destructor.
    std::unique_ptr<EglGpuContext> result(new EglGpuContext());
    result->display_ = display;
    result->context_ = context;
    if (!result->MakeCurrent()) {
        error = EglErrorText("eglMakeCurrent(surfaceless)");
        return nullptr;
    }
    if (!result->InitTarget(width, height, error)) return nullptr;
    const char* sharing = std::getenv("FURNISH_SHARED_CONTEXT");
    // Only the exact value "0" turns sharing off; an unset variable or any other text leaves it
    // on.
    result->SetSharing(!(sharing && std::strcmp(sharing, "0") == 0));
    return result;
}

// The target is released here, with the context current, because the base destructor runs only
// after the context is gone. Unbinding comes before the destroy call, since EGL puts off
// destroying a context that is still current.
EglGpuContext::~EglGpuContext() {
    if (context_ == nullptr) return;
    MakeCurrent();
    ReleaseTarget();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

bool EglGpuContext::MakeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace platform
