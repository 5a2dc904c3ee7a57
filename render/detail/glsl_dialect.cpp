#include "render/detail/glsl_dialect.hpp"

#include <cstring>
#include <epoxy/gl.h>
#include <sstream>
#include <string>

namespace Render::detail {
namespace {

// "precision mediump float;" and its like, alone on a line.
bool IsDefaultFloatPrecision(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string precision, qualifier, type, extra;
    words >> precision >> qualifier >> type >> extra;
    return precision == "precision" &&
           (qualifier == "lowp" || qualifier == "mediump" || qualifier == "highp") &&
           (type == "float;" || (type == "float" && extra == ";"));
}

} // namespace

std::string GlslForEs(std::string_view source) {
    constexpr std::string_view desktop = "#version 330";
    const std::size_t lineEnd = source.find('\n');
    const std::string_view first = source.substr(0, lineEnd);
    if (first.substr(0, desktop.size()) != desktop) {
        return std::string(source);
    }
    std::string out = "#version 300 es\n"
                      "precision highp float;\n"
                      "precision highp int;\n"
                      "precision highp sampler2D;\n"
                      "precision highp sampler2DShadow;\n";
    // ES links a uniform only when both stages give it the same precision, so a shader's own
    // default float precision (the desktop ignores it) would split the uniforms the two share.
    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : source.substr(lineEnd + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        if (!IsDefaultFloatPrecision(line)) {
            out += line;
        }
        rest.remove_prefix(line.size());
    }
    return out;
}

bool ContextIsEs() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
}

const char* GlslVersionLine() {
    return ContextIsEs() ? "#version 300 es" : "#version 330 core";
}

std::string GlslForContext(std::string_view source) {
    return ContextIsEs() ? GlslForEs(source) : std::string(source);
}

} // namespace Render::detail
