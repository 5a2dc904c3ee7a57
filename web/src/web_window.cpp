#include "web/src/web_window.hpp"

#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <glm/common.hpp>
#include <utility>

// The browser answers some state queries of WebGL only after a round trip to its GPU process, which
// first finishes every command sent before: the scissor box and the blend state, which the HUD's
// drawing saves and restores every frame, each cost a whole frame's drawing. The page is the only
// user of its context, so the context keeps its own copy of that state, taken once when it is made
// and updated by the calls that set it, and answers those queries from it. (JavaScript, which
// clang-format would mangle.)
// clang-format off
EM_JS(void, bw_keep_gl_state, (int handle), {
    const gl = GL.getContext(handle).GLctx;
    const query = gl.getParameter.bind(gl);
    const kept = new Map();
    for (const name of [gl.VIEWPORT, gl.SCISSOR_BOX, gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB, gl.BLEND_SRC_ALPHA,
                        gl.BLEND_DST_ALPHA, gl.BLEND_EQUATION_RGB, gl.BLEND_EQUATION_ALPHA]) {
        kept.set(name, query(name));
    }
    const keep = function(method, update) {
        const call = gl[method].bind(gl);
        gl[method] = function() {
            update.apply(null, arguments);
            return call.apply(null, arguments);
        };
    };
    keep("viewport", function(x, y, width, height) { kept.set(gl.VIEWPORT, new Int32Array([x, y, width, height])); });
    keep("scissor", function(x, y, width, height) { kept.set(gl.SCISSOR_BOX, new Int32Array([x, y, width, height])); });
    keep("blendFunc", function(source, destination) {
        kept.set(gl.BLEND_SRC_RGB, source); kept.set(gl.BLEND_SRC_ALPHA, source);
        kept.set(gl.BLEND_DST_RGB, destination); kept.set(gl.BLEND_DST_ALPHA, destination);
    });
    keep("blendFuncSeparate", function(sourceRgb, destinationRgb, sourceAlpha, destinationAlpha) {
        kept.set(gl.BLEND_SRC_RGB, sourceRgb); kept.set(gl.BLEND_DST_RGB, destinationRgb);
        kept.set(gl.BLEND_SRC_ALPHA, sourceAlpha); kept.set(gl.BLEND_DST_ALPHA, destinationAlpha);
    });
    keep("blendEquation", function(mode) { kept.set(gl.BLEND_EQUATION_RGB, mode); kept.set(gl.BLEND_EQUATION_ALPHA, mode); });
    keep("blendEquationSeparate", function(rgb, alpha) { kept.set(gl.BLEND_EQUATION_RGB, rgb); kept.set(gl.BLEND_EQUATION_ALPHA, alpha); });
    gl.getParameter = function(name) {
        const value = kept.get(name);
        if (value === undefined) {
            return query(name);
        }
        return value instanceof Int32Array ? new Int32Array(value) : value;
    };
});
// clang-format on

namespace Web {
namespace {

using Kind = PointerEventQueue::Kind;

glm::vec2 Normalized(const WebWindow& window, long x, long y) {
    const glm::dvec2 page = window.PageSize();
    return glm::vec2(glm::dvec2(static_cast<double>(x), static_cast<double>(y)) / page);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto& window = *static_cast<WebWindow*>(user);
    Kind kind = Kind::FingerMove;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        kind = Kind::FingerDown;
    } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        kind = Kind::FingerUp;
    }
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (touch.isChanged) {
            window.Queue({kind, touch.identifier, Normalized(window, touch.targetX, touch.targetY),
                          glm::vec2(window.DrawableSize())});
        }
    }
    // Handled here: the page must not scroll or zoom, nor send the mouse events a browser makes up
    // for a touch.
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    auto& window = *static_cast<WebWindow*>(user);
    const glm::vec2 pixel =
        Normalized(window, event->targetX, event->targetY) * glm::vec2(window.DrawableSize());
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        window.Queue({Kind::MouseMove, 0, pixel, {}});
    } else if (event->button == 0) {
        window.Queue({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::MouseDown : Kind::MouseUp, 0, pixel, {}});
    }
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    auto& window = *static_cast<WebWindow*>(user);
    window.Queue({Kind::ReleaseAll, 0, {}, {}});
    window.FocusLost();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    if (event->hidden) {
        auto& window = *static_cast<WebWindow*>(user);
        window.Queue({Kind::ReleaseAll, 0, {}, {}});
        window.FocusLost();
    }
    return EM_FALSE;
}

} // namespace

WebWindow::WebWindow(std::string canvasSelector) : _canvas(std::move(canvasSelector)) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    // Without multisampling, as the desktop's window draws: in SwiftShader it doubles a frame's time.
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    _context = emscripten_webgl_create_context(_canvas.c_str(), &attributes);
    if (_context <= 0) {
        throw Render::WindowError("this browser gives no WebGL 2 context on " + _canvas);
    }
    emscripten_webgl_make_context_current(_context);
    bw_keep_gl_state(_context);
    RefreshSize();

    const char* canvas = _canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
    // A button released off the canvas (or off the page) still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
}

WebWindow::~WebWindow() {
    const char* canvas = _canvas.c_str();
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_webgl_destroy_context(_context);
}

void WebWindow::RefreshSize() {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size(_canvas.c_str(), &width, &height);
    _pageSize = glm::max(glm::dvec2(width, height), glm::dvec2(1.0));
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, maxPixelRatio);
    const glm::ivec2 wanted(static_cast<int>(std::lround(_pageSize.x * ratio)),
                            static_cast<int>(std::lround(_pageSize.y * ratio)));
    if (wanted != _drawableSize) {
        emscripten_set_canvas_element_size(_canvas.c_str(), wanted.x, wanted.y);
        _drawableSize = wanted;
    }
}

bool WebWindow::TakeFocusLost() {
    return std::exchange(_focusLost, false);
}

void WebWindow::PollEvents() {
    RefreshSize();
    _events.ApplyTo(_pointer);
}

} // namespace Web
