#include "render/detail/shaders.hpp"

namespace Render::detail {

#define BW_MESH_INPUTS                                                                                       \
    "layout(location = 0) in vec3 aPosition;\n"                                                              \
    "layout(location = 1) in vec3 aNormal;\n"                                                                \
    "layout(location = 2) in vec4 aColor;\n"                                                                 \
    "layout(location = 3) in vec4 aModel0;\n"                                                                \
    "layout(location = 4) in vec4 aModel1;\n"                                                                \
    "layout(location = 5) in vec4 aModel2;\n"                                                                \
    "layout(location = 6) in vec4 aModel3;\n"                                                                \
    "layout(location = 7) in vec4 aInstanceColor;\n"                                                         \
    "layout(location = 8) in vec3 aNormal0;\n"                                                               \
    "layout(location = 9) in vec3 aNormal1;\n"                                                               \
    "layout(location = 10) in vec3 aNormal2;\n"

// Light: one sun (with a filtered shadow map), hemisphere ambient from the sky above and the sea
// below. Then the scene's air and water: what lies below the water level sinks into the deep colour,
// what lies far away into the haze, and a soft shoulder keeps the brightest tops from clipping.
#define BW_LIGHTING                                                                                          \
    "uniform vec3 uLightDirection;\n" /* towards the light, unit */                                          \
    "uniform vec3 uLightColor;\n"                                                                            \
    "uniform vec3 uSkyColor;\n"                                                                              \
    "uniform vec3 uGroundColor;\n"                                                                           \
    "uniform highp sampler2DShadow uShadowMap;\n"                                                            \
    "uniform float uTakesShadow;\n"                                                                       \
    "uniform highp mat4 uLightViewProjection;\n"                                                             \
    "uniform float uShadowTexel;\n"       /* one texel of the map, in map units */                           \
    "uniform float uShadowNormalShift;\n" /* world units to move along the normal before the lookup */       \
    "uniform vec3 uFogColor;\n"                                                                              \
    "uniform float uWaterLevel;\n"                                                                           \
    "uniform vec3 uDeepColor;\n"                                                                             \
    "uniform float uClarity;\n" /* 0: no water */                                                            \
    "uniform float uDesaturate;\n"                                                                           \
    "uniform float uUnderwater;\n" /* 1: below a sea drawn opaque; fade in over it with depth */          \
    "uniform float uSurfaceOpacity;\n"                                                                       \
    "float Lit(highp vec3 world, vec3 n) {\n"                                                                \
    "    if (uTakesShadow < 0.5) { return 1.0; }\n"                                                       \
    "    highp vec4 lightSpace = uLightViewProjection * vec4(world + n * uShadowNormalShift, 1.0);\n"        \
    "    highp vec3 p = lightSpace.xyz / lightSpace.w * 0.5 + 0.5;\n"                                        \
    "    if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) { return 1.0; }\n"               \
    /* Four filtered comparisons, each a 2x2 percentage-closer filter in hardware: a soft edge about */     \
    /* three texels wide, without the steps of a single lookup. */                                          \
    "    return texture(uShadowMap, vec3(p.xy, p.z - 0.0008));\n"                                            \
    "}\n"                                                                                                    \
    "vec3 Shade(vec3 albedo, vec3 n, highp vec3 world) {\n"                                                  \
    "    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);\n"                                    \
    "    float facing = dot(n, uLightDirection);\n" /* faces turned away need no shadow lookups */           \
    "    float diffuse = facing > 0.0 ? facing * Lit(world, n) : 0.0;\n"                                     \
    "    return albedo * (ambient + uLightColor * diffuse);\n"                                               \
    "}\n"                                                                                                    \
    "vec3 Shoulder(vec3 c) {\n" /* identity up to 0.8, then bends towards 1 without reaching it */           \
    "    vec3 over = max(c - 0.8, 0.0);\n"                                                                   \
    "    return min(c, 0.8) + 0.2 * over / (over + 0.2);\n"                                                 \
    "}\n"                                                                                                    \
    "vec3 Finish(vec3 color, highp vec3 world, float fog) {\n"                                              \
    "    float below = uWaterLevel - world.y;\n"                                                             \
    "    if (uClarity > 0.0 && below > 0.0) {\n"                                                             \
    "        color = mix(color, uDeepColor, 1.0 - exp(-below / uClarity));\n"                                \
    "    }\n"                                                                                                \
    "    color = Shoulder(mix(color, uFogColor, fog));\n"                                                    \
    "    if (uDesaturate > 0.0) {\n"                                                                         \
    "        color = mix(color, vec3(dot(color, vec3(0.299, 0.587, 0.114))), uDesaturate);\n"              \
    "    }\n"                                                                                                \
    "    return color;\n"                                                                                    \
    "}\n"

// Haze grows slowly with distance: worked out per vertex, it looks the same and costs far less.
const char* const meshVertexShader =
    "#version 330 core\n" BW_MESH_INPUTS "uniform mat4 uViewProjection;\n"
    "uniform highp vec3 uCameraPosition;\n"
    "uniform float uFogStart;\n"
    "uniform float uFogDensity;\n"
    "out vec3 vNormal;\n"
    "out vec4 vColor;\n"
    "out highp vec3 vWorld;\n"
    "out float vFog;\n"
    "void main() {\n"
    "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"
    "    vec4 world = model * vec4(aPosition, 1.0);\n"
    "    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;\n"
    "    vColor = aColor * aInstanceColor;\n"
    "    vWorld = world.xyz;\n"
    "    float away = max(distance(world.xyz, uCameraPosition) - uFogStart, 0.0);\n"
    "    vFog = 1.0 - exp(-away * uFogDensity);\n"
    "    gl_Position = uViewProjection * world;\n"
    "}\n";

const char* const meshFragmentShader =
    "#version 330 core\n"
    "precision mediump float;\n" BW_LIGHTING "in vec3 vNormal;\n"
    "in vec4 vColor;\n"
    "in highp vec3 vWorld;\n"
    "in float vFog;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() {\n"
    "    vec3 n = normalize(vNormal);\n"
    "    if (!gl_FrontFacing) { n = -n; }\n"
    "    vec3 lit = Shade(vColor.rgb, n, vWorld);\n"
    "    if (uUnderwater > 0.5) {\n"
    /* seen through the surface, what lies below fades with its depth */
    "        float below = max(uWaterLevel - vWorld.y, 0.0);\n"
    "        float seen = (1.0 - uSurfaceOpacity) * exp(-below / uClarity);\n"
    "        vec3 c = Shoulder(lit);\n"
    "        fragColor = vec4(mix(c, vec3(dot(c, vec3(0.299, 0.587, 0.114))), uDesaturate), seen);\n"
    "    } else {\n"
    "        fragColor = vec4(Finish(lit, vWorld, vFog), vColor.a);\n"
    "    }\n"
    "}\n";

// The sea. Nearly all of it is worked out per vertex, for a flat surface: how far it is (haze),
// how steeply it is seen (the sky's share in it, Fresnel's law), its body colour and, for a sea to
// the horizon, the deep water under it. Per pixel only what the ripples change: two crossing wave
// trains shimmer and glint in the sun, and by the shore (its distance read from the shore map) a
// thin line of foam runs and the shallows lighten the water. Far away it
// turns into the haze and becomes opaque, so it meets the sky at the horizon without a seam.
const char* const waterVertexShader =
    "#version 330 core\n" BW_MESH_INPUTS "uniform mat4 uViewProjection;\n"
    "uniform float uTime;\n"
    "uniform float uWaveHeight;\n"
    "uniform highp vec3 uCameraPosition;\n"
    "uniform float uFogStart;\n"
    "uniform float uFogDensity;\n"
    "uniform vec3 uFogColor;\n"
    "uniform vec3 uLightDirection;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uSkyColor;\n"
    "uniform vec3 uGroundColor;\n"
    "uniform vec3 uHorizonColor;\n"
    "uniform vec3 uZenithColor;\n"
    "uniform float uOverDeep;\n" /* 1: opaque, over the deep colour (a sea to the horizon) */
    "uniform vec3 uDeepColor;\n"
    "out highp vec2 vPlace;\n"
    "out vec4 vColor;\n"
    "out vec2 vGlintRipple;\n"
    "out float vUnder;\n" /* how much of what lies below shows: where the shallows can tint */
    "void main() {\n"
    "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"
    "    vec4 world = model * vec4(aPosition, 1.0);\n"
    "    world.y += uWaveHeight * sin(world.x * 0.9 + uTime * 1.3) * cos(world.z * 0.7 + uTime * 0.9);\n"
    "    vPlace = world.xz;\n"
    "    vec3 toEye = uCameraPosition - world.xyz;\n"
    "    float distanceToEye = max(length(toEye), 0.001);\n"
    "    toEye /= distanceToEye;\n"
    "    float grazing = 1.0 - max(toEye.y, 0.0);\n"
    "    float fresnel = grazing * grazing * grazing * grazing;\n"
    "    vec3 sky = mix(uHorizonColor, uZenithColor, clamp(toEye.y * 1.5, 0.0, 1.0));\n"
    "    vec4 tint = aColor * aInstanceColor;\n"
    "    vec3 body = tint.rgb * (mix(uGroundColor, uSkyColor, 0.8) + uLightColor * 0.35);\n"
    "    vec3 color = mix(body, sky, fresnel * 0.85);\n"
    "    float alpha = mix(tint.a, 1.0, fresnel);\n"
    "    float fog = 1.0 - exp(-max(distanceToEye - uFogStart, 0.0) * uFogDensity);\n"
    "    color = mix(color, uFogColor, fog);\n"
    "    alpha = max(alpha, fog);\n"
    "    vUnder = 0.0;\n"
    "    if (uOverDeep > 0.5) {\n"
    "        vUnder = 1.0 - alpha;\n"
    "        color = mix(uDeepColor, color, alpha);\n"
    "        alpha = 1.0;\n"
    "    }\n"
    "    vColor = vec4(color, alpha);\n"
    /* how near the surface here is to mirroring the sun: where the ripples can glint */
    "    float mirror = max(normalize(toEye + uLightDirection).y, 0.0);\n"
    "    mirror *= mirror; mirror *= mirror; mirror *= mirror; mirror *= mirror; mirror *= mirror;\n"
    /* ripples fade with distance, where they would only flicker */
    "    vGlintRipple = vec2(mirror * (1.0 - fog), (1.0 - fog) / (1.0 + distanceToEye * 0.05));\n"
    "    gl_Position = uViewProjection * world;\n"
    "}\n";

const char* const waterFragmentShader =
    "#version 330 core\n"
    "precision mediump float;\n"
    "uniform vec3 uLightColor;\n"
    "uniform float uDesaturate;\n"
    "uniform float uTime;\n"
    "uniform vec3 uDeepColor;\n"
    "uniform vec3 uShallowColor;\n"
    "uniform float uShallowWidth;\n"
    "uniform sampler2D uShoreMap;\n"     /* distance to the nearest shore, a share of uShoreRange */
    "uniform highp vec4 uShoreRegion;\n" /* the map's corner (world x, z) and one over its size */
    "uniform float uShoreRange;\n"
    "in highp vec2 vPlace;\n"
    "in vec4 vColor;\n"
    "in vec2 vGlintRipple;\n"
    "in float vUnder;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    /* a smooth wave of period one between -1 and 1, far cheaper than a cosine */
    "float Wave(float t) {\n"
    "    float f = abs(fract(t) - 0.5) * 4.0 - 1.0;\n"
    "    return f * (1.5 - 0.5 * f * f);\n"
    "}\n"
    "void main() {\n"
    "    float shore = texture(uShoreMap, (vPlace - uShoreRegion.xy) * uShoreRegion.zw).r * uShoreRange;\n"
    /* by the shore the sand shows through, fading out over the shallows */
    "    float shallow = 1.0 - smoothstep(0.0, max(uShallowWidth, 0.001), shore);\n"
    "    vec3 body = vColor.rgb + (uShallowColor - uDeepColor) * (vUnder * shallow * shallow);\n"
    "    float ca = Wave(dot(vPlace, vec2(0.8, 0.6)) * 0.334 + uTime * 0.27);\n"
    "    float cb = Wave(dot(vPlace, vec2(-0.5, 0.87)) * 0.525 + uTime * 0.366);\n"
    "    float ripple = ca * 0.6 + cb * 0.4;\n"
    /* where both wave trains crest together, a ripple faces the sun and glints */
    "    float glint = vGlintRipple.x * smoothstep(0.55, 0.95, ca * cb);\n"
    "    vec3 color = body * (1.0 + 0.12 * ripple * vGlintRipple.y) + uLightColor * glint * 1.5;\n"
    "    float foam = 1.0 - smoothstep(0.03, 0.2, shore + 0.05 * ca * cb);\n"
    "    color = mix(min(color, vec3(1.0)), vec3(0.96, 0.98, 1.0), foam * 0.85);\n"
    "    if (uDesaturate > 0.0) {\n"
    "        color = mix(color, vec3(dot(color, vec3(0.299, 0.587, 0.114))), uDesaturate);\n"
    "    }\n"
    "    fragColor = vec4(color, max(vColor.a, foam * 0.9));\n"
    "}\n";

// Depth only, for the shadow map: positions and the model matrix are all it reads.
const char* const shadowVertexShader =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 3) in vec4 aModel0;\n"
    "layout(location = 4) in vec4 aModel1;\n"
    "layout(location = 5) in vec4 aModel2;\n"
    "layout(location = 6) in vec4 aModel3;\n"
    "uniform mat4 uLightViewProjection;\n"
    "void main() {\n"
    "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"
    "    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));\n"
    "}\n";

const char* const shadowFragmentShader = "#version 330 core\n"
                                         "precision mediump float;\n"
                                         "void main() {}\n";

// The background: a quad across the screen from `uBottom` (normalised units) to the top. The ray
// through each corner is interpolated (it is linear across the screen), so each pixel knows how high
// it looks: the sky's gradient above the horizon, and below it (where a sea reaches the horizon)
// the haze turning into deep water.
const char* const skyVertexShader =
    "#version 330 core\n"
    "uniform highp mat4 uInverseViewProjection;\n"
    "uniform highp vec3 uCameraPosition;\n"
    "uniform float uBottom;\n"
    "out highp vec3 vRay;\n"
    "void main() {\n"
    "    vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0,\n"
    "                       (gl_VertexID & 2) != 0 ? 1.0 : uBottom);\n"
    "    highp vec4 onNear = uInverseViewProjection * vec4(corner, -1.0, 1.0);\n"
    "    vRay = onNear.xyz / onNear.w - uCameraPosition;\n"
    "    gl_Position = vec4(corner, 1.0, 1.0);\n"
    "}\n";

const char* const skyFragmentShader =
    "#version 330 core\n"
    "precision mediump float;\n"
    "uniform vec3 uHorizonColor;\n"
    "uniform vec3 uZenithColor;\n"
    "uniform vec3 uDeepColor;\n"
    "uniform float uSea;\n"
    "uniform float uDesaturate;\n"
    "in highp vec3 vRay;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() {\n"
    "    float up = normalize(vRay).y;\n"
    "    vec3 color = mix(uHorizonColor, uZenithColor, pow(clamp(up, 0.0, 1.0), 0.55));\n"
    "    if (up < 0.0 && uSea > 0.5) {\n"
    "        color = mix(uHorizonColor, uDeepColor, smoothstep(0.0, 0.12, -up));\n"
    "    }\n"
    "    float grey = dot(color, vec3(0.299, 0.587, 0.114));\n"
    "    fragColor = vec4(mix(color, vec3(grey), uDesaturate), 1.0);\n"
    "}\n";

// Particle quads. Most face the camera; ground rings lie flat. Shapes: 0 glow, 1 ring, 2 ground
// ring, 3 puff, 4 flake (see `BillboardShape`).
const char* const particleVertexShader =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 aCenterSize;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "layout(location = 3) in vec4 aShape;\n"
    "uniform mat4 uViewProjection;\n"
    "uniform vec3 uCameraRight;\n"
    "uniform vec3 uCameraUp;\n"
    "out vec2 vCorner;\n"
    "out vec4 vColor;\n"
    "flat out vec2 vShape;\n"
    "void main() {\n"
    "    vec2 corner = aCorner;\n"
    "    if (aShape.x > 3.5) {\n"
    "        float c = cos(aShape.y), s = sin(aShape.y);\n"
    /* a flake turns, and its width follows the turn, as paper flutters */
    "        corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);\n"
    "        corner.x *= 0.35 + 0.65 * abs(cos(aShape.y * 1.7));\n"
    "    }\n"
    "    vec3 right = uCameraRight;\n"
    "    vec3 up = uCameraUp;\n"
    "    if (aShape.x > 1.5 && aShape.x < 2.5) {\n"
    "        right = vec3(1.0, 0.0, 0.0);\n"
    "        up = vec3(0.0, 0.0, 1.0);\n"
    "    }\n"
    "    vec3 world = aCenterSize.xyz + (right * corner.x + up * corner.y) * (0.5 * aCenterSize.w);\n"
    "    vCorner = aCorner;\n"
    "    vColor = aColor;\n"
    "    vShape = aShape.xz;\n"
    "    gl_Position = uViewProjection * vec4(world, 1.0);\n"
    "}\n";

const char* const particleFragmentShader =
    "#version 330 core\n"
    "precision mediump float;\n"
    "uniform float uDesaturate;\n"
    "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "flat in vec2 vShape;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() {\n"
    "    float d = length(vCorner);\n"
    "    float shape = vShape.x;\n"
    "    float alpha;\n"
    "    if (shape > 3.5) {\n"
    "        alpha = 1.0;\n"
    "    } else {\n"
    "        if (d > 1.0) { discard; }\n"
    "        if (shape < 0.5) {\n"
    "            alpha = 1.0 - smoothstep(0.2, 1.0, d);\n"
    "        } else if (shape < 2.5) {\n"
    "            float inner = 1.0 - vShape.y;\n"
    "            alpha = smoothstep(inner - 0.08, inner, d) * (1.0 - smoothstep(0.92, 1.0, d));\n"
    "        } else {\n"
    "            alpha = 1.0 - smoothstep(0.45, 1.0, d);\n"
    "        }\n"
    "    }\n"
    "    vec3 color = vColor.rgb;\n"
    "    float grey = dot(color, vec3(0.299, 0.587, 0.114));\n"
    "    fragColor = vec4(mix(color, vec3(grey), uDesaturate), vColor.a * alpha);\n"
    "}\n";

#undef BW_MESH_INPUTS
#undef BW_LIGHTING

} // namespace Render::detail
