// The OpenGL drivers are loaded with dlopen and unloaded at exit; the leak checker then cannot name
// the allocations they keep until exit, so it can neither suppress nor attribute them. Keeping the
// drivers loaded (RTLD_NODELETE) lets tests/render/lsan.supp name them. Harmless without a sanitizer.
#include <dlfcn.h>
#include <initializer_list>

namespace {

const bool driversPinned = [] {
    for (const char* library :
         {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "libgallium_dri.so",
          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    }
    return true;
}();

} // namespace
