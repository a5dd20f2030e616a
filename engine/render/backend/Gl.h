#pragma once
// The GL API the renderer is written against: libepoxy's loader on a desktop (GL 3.3 core or
// GLES 3.0), and the browser's WebGL 2 (GLES 3.0) through Emscripten's headers in the web build.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
