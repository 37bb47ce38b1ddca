/*
 * Ties the lifetime of OpenGL names to C++ objects. The deleters give the glDelete calls one
 * common signature so they can be template arguments, and the aliases make each kind of object a
 * distinct type. The Gen functions return a raw name, which leaks unless an owner takes it, as in
 * GlTexture(GenTexture()). Name 0 stands for owning nothing.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <utility>

namespace platform {

// Move-only owner of one OpenGL object name. `Delete` frees it; the context that made it must
// be current when the owner goes away.
template <void (*Delete)(GLuint)>
class GlObject {
public:
    GlObject() = default;
    // Takes over the name; two owners of the same one would delete it twice.
    explicit GlObject(GLuint id) : id_(id) {}
    GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        // Without this check a self-move would delete the object and leave the owner empty.
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    ~GlObject() { Reset(); }

    GLuint Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        // An empty owner makes no OpenGL call, so it may be destroyed with no context current.
        if (id_ != 0) Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

namespace gl_delete {
inline void Buffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
inline void Texture(GLuint id) {
    glDeleteTextures(1, &id);
}
inline void VertexArray(GLuint id) {
    glDeleteVertexArrays(1, &id);
}
inline void Framebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
inline void Renderbuffer(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}
inline void Program(GLuint id) {
    glDeleteProgram(id);
}
}  // namespace gl_delete

using GlBuffer = GlObject<gl_delete::Buffer>;
using GlTexture = GlObject<gl_delete::Texture>;
using GlVertexArray = GlObject<gl_delete::VertexArray>;
using GlFramebuffer = GlObject<gl_delete::Framebuffer>;
using GlRenderbuffer = GlObject<gl_delete::Renderbuffer>;
using GlProgram = GlObject<gl_delete::Program>;

inline GLuint GenBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return id;
}
inline GLuint GenTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return id;
}
inline GLuint GenVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return id;
}
inline GLuint GenFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
}
inline GLuint GenRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
}

}  // namespace platform
