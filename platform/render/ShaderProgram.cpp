/*
 * Compiles and links a vertex and fragment pair, then looks up uniform locations by name through a
 * cache. Build must succeed before Uniform is useful, and Use must precede Set, since glUniform
 * calls write to the program in use.
 */
#include "platform/render/ShaderProgram.h"

#include <vector>

namespace platform {

namespace {

GLuint Compile(GLenum type, std::string_view source, bool es, std::string& error) {
    // GLSL wants the version line before any other code; ES fragment shaders also have no default
    // float precision.
    std::string full =
        es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    full.append(source);
    GLuint shader = glCreateShader(type);
    const char* text = full.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool ShaderProgram::Build(std::string_view vertexSource, std::string_view fragmentSource, bool es,
                          std::string& error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, es, error);
    if (vertex == 0) return false;
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, es, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    GlProgram program(glCreateProgram());
    glAttachShader(program.Id(), vertex);
    glAttachShader(program.Id(), fragment);
    glLinkProgram(program.Id());
    // Attached shaders are only marked here; GL frees them once no program holds them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program.Id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program.Id(), GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program.Id(), length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        return false;
    }
    // Replaced only after linking succeeds, so a failed Build keeps the earlier program and its
    // locations.
    program_ = std::move(program);
    // Locations belong to one linked program, so the old ones can't carry over.
    uniforms_.clear();
    return true;
}

GLint ShaderProgram::Uniform(const char* name) {
    auto found = uniforms_.find(name);
    if (found != uniforms_.end()) return found->second;
    GLint location = glGetUniformLocation(program_.Id(), name);
    // A missing name is cached as -1 too, which glUniform calls silently ignore.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace platform
