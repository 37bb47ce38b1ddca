#include "platform/render/GpuContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

namespace {

std::string EglErrorText(const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04X)", what, eglGetError());
    return buffer;
}

constexpr int kMaxTargetSize = 16384;

}  // namespace

std::unique_ptr<GpuContext> GpuContext::CreateHeadless(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxTargetSize || height > kMaxTargetSize) {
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
    std::unique_ptr<GpuContext> result(new GpuContext());
    result->eglDisplay_ = display;
    result->eglContext_ = context;
    if (!result->MakeCurrent()) {
        error = EglErrorText("eglMakeCurrent(surfaceless)");
        return nullptr;
    }
    result->ReadContextInfo();
    if (!result->CreateOffscreenTarget(width, height, error)) return nullptr;
    return result;
}

void GpuContext::SetSdlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::unique_ptr<GpuContext> GpuContext::CreateForWindow(SDL_Window* window, std::string& error) {
    if (window == nullptr) {
        error = "no window";
        return nullptr;
    }
    SetSdlAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = std::string("SDL_GL_CreateContext failed: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GpuContext> result(new GpuContext());
    result->headless_ = false;
    result->window_ = window;
    result->sdlContext_ = context;
    if (!result->MakeCurrent()) {
        error = std::string("SDL_GL_MakeCurrent failed: ") + SDL_GetError();
        return nullptr;
    }
    result->ReadContextInfo();
    return result;
}

GpuContext::~GpuContext() {
    MakeCurrent();
    depthBuffer_.Reset();
    colorBuffer_.Reset();
    framebuffer_.Reset();
    if (eglContext_ != nullptr) {
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(eglDisplay_, eglContext_);
    }
    if (sdlContext_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
}

bool GpuContext::MakeCurrent() {
    if (eglContext_ != nullptr) {
        return eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext_) == EGL_TRUE;
    }
    if (sdlContext_ != nullptr)
        return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdlContext_)) == 0;
    return false;
}

int GpuContext::Width() const {
    if (headless_) return width_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GpuContext::Height() const {
    if (headless_) return height_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

bool GpuContext::Resize(int width, int height) {
    if (!headless_ || width <= 0 || height <= 0 || width > kMaxTargetSize || height > kMaxTargetSize)
        return false;
    if (width == width_ && height == height_) return true;
    std::string error;
    return CreateOffscreenTarget(width, height, error);
}

void GpuContext::Present() {
    if (headless_) {
        glFlush();
    } else {
        SDL_GL_SwapWindow(window_);
    }
}

void GpuContext::ReadContextInfo() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    es_ = version != nullptr && std::string(version).rfind("OpenGL ES", 0) == 0;
    rendererName_ = std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
}

bool GpuContext::CreateOffscreenTarget(int width, int height, std::string& error) {
    GlRenderbuffer color(GenRenderbuffer());
    glBindRenderbuffer(GL_RENDERBUFFER, color.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    GlRenderbuffer depth(GenRenderbuffer());
    glBindRenderbuffer(GL_RENDERBUFFER, depth.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    GlFramebuffer framebuffer(GenFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.Id());
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
        error = "offscreen framebuffer incomplete";
        return false;
    }
    framebuffer_ = std::move(framebuffer);
    colorBuffer_ = std::move(color);
    depthBuffer_ = std::move(depth);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace platform
