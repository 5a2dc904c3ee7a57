#pragma once

#include <string>
#include <string_view>

namespace Render::detail {

/// The shaders are written once, for `#version 330 core`, in the part of GLSL that OpenGL ES 3.0
/// (and so WebGL 2) shares with it; this gives a source its ES form: the version line becomes
/// `#version 300 es`, followed by default precisions of highp for float, int and the 2D samplers.
/// A shader's own default float precision (`precision mediump float;` on a line of its own) is
/// dropped, because ES links a uniform only when both stages give it the same precision;
/// precisions written on single variables stay. The rest is unchanged. A source whose first line
/// is not a `#version 330` line is returned as it is.
std::string GlslForEs(std::string_view source);

/// Whether the current OpenGL context is OpenGL ES (WebGL 2 reports itself as OpenGL ES 3.0).
/// Needs a current context.
bool ContextIsEs();

/// The GLSL version line of the current context: "#version 330 core", or "#version 300 es" on
/// OpenGL ES. Needs a current context.
const char* GlslVersionLine();

/// `source` (written for 330 core) in the current context's dialect. Needs a current context.
std::string GlslForContext(std::string_view source);

} // namespace Render::detail
