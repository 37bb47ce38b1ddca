#include "platform/host/EglGpuContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace platform {

namespace {

std::string EglErrorText(const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04X)", what, eglGetError());
    return buffer;
}

}  // namespace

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
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = EglErrorText("eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = EglErrorText("eglCreateContext(OpenGL 3.3 core, no config)");
        return nullptr;
    }
    std::unique_ptr<EglGpuContext> result(new EglGpuContext());
    result->display_ = display;
    result->context_ = context;
    if (!result->MakeCurrent()) {
        error = EglErrorText("eglMakeCurrent(surfaceless)");
        return nullptr;
    }
    if (!result->InitTarget(width, height, error)) return nullptr;
    return result;
}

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
