/*
 * Builds a GL program from a vertex and a fragment source and turns compile or link failures into
 * exceptions carrying the driver's log. Each source is first put into the current context's GLSL
 * dialect, then compiled to a shader object; the pair is attached and linked into one program
 * name. That name moves between objects but is not copied, and 0 stands for no program.
 */
#include "render/detail/gl_program.hpp"

#include "render/detail/glsl_dialect.hpp"

#include <epoxy/gl.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Render::detail {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null and is 0 when there is no log; the single
    // zeroed char then still reads as an empty string.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint Compile(std::string_view name, GLenum stage, const char* written) {
    const GLuint shader = glCreateShader(stage);
    // Held in a local because `source` points into it; GL copies the characters during
    // glShaderSource.
    const std::string text = GlslForContext(written);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("shader '" + std::string(name) + "' (" +
                                 (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 ") does not compile: " + log);
    }
    return shader;
}

} // namespace

GlProgram::GlProgram(std::string_view name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // Nothing else holds the vertex shader's name once the fragment stage throws.
        glDeleteShader(vertex);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vertex);
    glAttachShader(_id, fragment);
    glLinkProgram(_id);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Read before the delete, which takes the log with it.
        const std::string log = InfoLog(_id, true);
        glDeleteProgram(_id);
        _id = 0;
        throw std::runtime_error("shader '" + std::string(name) + "' does not link: " + log);
    }
}

GlProgram::GlProgram(GlProgram&& other) noexcept : _id(std::exchange(other._id, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // The old name passes to `other`, whose destructor does not delete it; assigning to an empty
    // program leaves nothing over.
    std::swap(_id, other._id);
    return *this;
}

int GlProgram::Uniform(const char* name) const {
    return glGetUniformLocation(_id, name);
}

void GlProgram::Use() const {
    glUseProgram(_id);
}

void GlProgram::Destroy() noexcept {
    if (_id != 0) {
        glDeleteProgram(_id);
        _id = 0;
    }
}

} // namespace Render::detail
