// The renderer includes the desktop's OpenGL loader; in the browser the functions come straight from
// WebGL 2 through Emscripten's OpenGL ES 3.0 header. The renderer keeps to the part of OpenGL 3.3
// that OpenGL ES 3.0 has, so this is all it needs. Only the browser build puts this folder on its
// include path.
#pragma once

#include <GLES3/gl3.h>
