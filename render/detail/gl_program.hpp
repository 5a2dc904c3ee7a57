#pragma once

#include <string>
#include <string_view>

namespace Render::detail {

/// A linked GLSL program. Owns its GL name; delete it with `Destroy` while the context is current
/// (the destructor does not touch GL, because the context may be gone).
class GlProgram {
public:
    GlProgram() = default;
    /// Compiles and links. @throws std::runtime_error with the compiler's log, naming `name`.
    GlProgram(std::string_view name, const char* vertexSource, const char* fragmentSource);
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram() = default;

    unsigned int Id() const { return _id; }
    /// The location of a uniform, -1 when the program has none of that name (setting -1 is ignored).
    int Uniform(const char* name) const;
    void Use() const;
    void Destroy() noexcept;

private:
    unsigned int _id = 0;
};

} // namespace Render::detail
