#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/GlObject.h"
#include "platform/render/RenderMath.h"

namespace platform {

// A linked vertex + fragment program. Sources are written once in the subset shared by GLSL
// 3.30 core and GLSL ES 3.00; the version line is prepended here.
class ShaderProgram {
public:
    ShaderProgram() = default;
    // False with a readable log in `error` when compiling or linking fails.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, bool es, std::string& error);

    void Use() const { glUseProgram(program_.Id()); }
    GLint Uniform(const char* name);
    void Set(const char* name, int value) { glUniform1i(Uniform(name), value); }
    void Set(const char* name, float value) { glUniform1f(Uniform(name), value); }
    void Set(const char* name, Vector2 v) { glUniform2f(Uniform(name), v.x, v.y); }
    void Set(const char* name, Vector3 v) { glUniform3f(Uniform(name), v.x, v.y, v.z); }
    void Set(const char* name, Vector4 v) { glUniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
    void Set(const char* name, Color c) { glUniform4f(Uniform(name), c.r, c.g, c.b, c.a); }
    void Set(const char* name, const Matrix4x4& m) {
        glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, m.m.data());
    }

private:
    GlProgram program_;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace platform
