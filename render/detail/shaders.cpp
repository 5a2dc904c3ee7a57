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

#define BW_LIGHTING                                                                                          \
    "uniform vec3 uLightDirection;\n" /* towards the light, unit */                                          \
    "uniform vec3 uLightColor;\n"                                                                            \
    "uniform vec3 uSkyColor;\n"                                                                              \
    "uniform vec3 uGroundColor;\n"                                                                           \
    "uniform highp sampler2DShadow uShadowMap;\n"                                                            \
    "uniform float uTakesShadow;\n"                                                                          \
    "uniform mat4 uLightViewProjection;\n"                                                                   \
    "float Lit(vec3 world) {\n"                                                                              \
    "    vec4 lightSpace = uLightViewProjection * vec4(world, 1.0);\n"                                       \
    "    vec3 p = lightSpace.xyz / lightSpace.w * 0.5 + 0.5;\n"                                              \
    "    if (uTakesShadow < 0.5 || p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) {\n"       \
    "        return 1.0;\n"                                                                                  \
    "    }\n" /* One comparison with linear filtering is a 2x2 percentage-closer filter in hardware. */      \
    "    return texture(uShadowMap, vec3(p.xy, p.z - 0.0025));\n"                                            \
    "}\n"                                                                                                    \
    "vec3 Shade(vec3 albedo, vec3 n, vec3 world) {\n"                                                        \
    "    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);\n"                                    \
    "    float diffuse = max(dot(n, uLightDirection), 0.0) * Lit(world);\n"                                  \
    "    return albedo * (ambient + uLightColor * diffuse);\n"                                               \
    "}\n"

const char* const meshVertexShader = "#version 330 core\n" BW_MESH_INPUTS "uniform mat4 uViewProjection;\n"
                                     "out vec3 vNormal;\n"
                                     "out vec4 vColor;\n"
                                     "out vec3 vWorld;\n"
                                     "void main() {\n"
                                     "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"
                                     "    vec4 world = model * vec4(aPosition, 1.0);\n"
                                     "    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;\n"
                                     "    vColor = aColor * aInstanceColor;\n"
                                     "    vWorld = world.xyz;\n"
                                     "    gl_Position = uViewProjection * world;\n"
                                     "}\n";

const char* const meshFragmentShader = "#version 330 core\n"
                                       "precision mediump float;\n" BW_LIGHTING "in vec3 vNormal;\n"
                                       "in vec4 vColor;\n"
                                       "in highp vec3 vWorld;\n"
                                       "layout(location = 0) out vec4 fragColor;\n"
                                       "void main() {\n"
                                       "    vec3 n = normalize(vNormal);\n"
                                       "    if (!gl_FrontFacing) { n = -n; }\n"
                                       "    fragColor = vec4(Shade(vColor.rgb, n, vWorld), vColor.a);\n"
                                       "}\n";

const char* const waterVertexShader = "#version 330 core\n" BW_MESH_INPUTS "uniform mat4 uViewProjection;\n"
                                      "uniform float uTime;\n"
                                      "uniform float uWaveHeight;\n"
                                      "out vec3 vWorld;\n"
                                      "out vec4 vColor;\n"
                                      "void main() {\n"
                                      "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"
                                      "    vec4 world = model * vec4(aPosition, 1.0);\n"
                                      "    world.y += uWaveHeight * sin(world.x * 0.9 + uTime * 1.3) *\n"
                                      "               cos(world.z * 0.7 + uTime * 0.9);\n"
                                      "    vWorld = world.xyz;\n"
                                      "    vColor = aColor * aInstanceColor;\n"
                                      "    gl_Position = uViewProjection * world;\n"
                                      "}\n";

const char* const waterFragmentShader =
    "#version 330 core\n"
    "precision mediump float;\n" BW_LIGHTING "uniform float uTime;\n"
    "uniform vec3 uCameraPosition;\n"
    "in highp vec3 vWorld;\n"
    "in vec4 vColor;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() {\n"
    // Two crossing wave trains perturb the normal; their slopes are the derivatives of the heights.
    "    vec2 p = vWorld.xz;\n"
    "    float a = dot(p, vec2(0.8, 0.6)) * 2.1 + uTime * 1.7;\n"
    "    float b = dot(p, vec2(-0.5, 0.87)) * 3.3 + uTime * 2.3;\n"
    "    vec2 slope = vec2(0.8, 0.6) * cos(a) * 0.12 + vec2(-0.5, 0.87) * cos(b) * 0.07;\n"
    "    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));\n"
    "    vec3 toEye = normalize(uCameraPosition - vWorld);\n"
    "    vec3 halfway = normalize(toEye + uLightDirection);\n"
    "    float specular = pow(max(dot(n, halfway), 0.0), 60.0) * Lit(vWorld);\n"
    "    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);\n"
    "    vec3 color = Shade(vColor.rgb, n, vWorld) + uSkyColor * fresnel * 0.35 +\n"
    "                 uLightColor * specular * 0.8;\n"
    "    float alpha = clamp(vColor.a + fresnel * 0.3 + specular, 0.0, 1.0);\n"
    "    fragColor = vec4(color, alpha);\n"
    "}\n";

const char* const shadowVertexShader =
    "#version 330 core\n" BW_MESH_INPUTS "uniform mat4 uLightViewProjection;\n"
    "void main() {\n"
    "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"
    "    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));\n"
    "}\n";

const char* const shadowFragmentShader = "#version 330 core\n"
                                         "precision mediump float;\n"
                                         "void main() {}\n";

const char* const particleVertexShader = "#version 330 core\n"
                                         "layout(location = 0) in vec2 aCorner;\n"
                                         "layout(location = 1) in vec4 aCenterSize;\n"
                                         "layout(location = 2) in vec4 aColor;\n"
                                         "uniform mat4 uViewProjection;\n"
                                         "uniform vec3 uCameraRight;\n"
                                         "uniform vec3 uCameraUp;\n"
                                         "out vec2 vCorner;\n"
                                         "out vec4 vColor;\n"
                                         "void main() {\n"
                                         "    vec3 world = aCenterSize.xyz + (uCameraRight * aCorner.x +\n"
                                         "                 uCameraUp * aCorner.y) * (0.5 * aCenterSize.w);\n"
                                         "    vCorner = aCorner;\n"
                                         "    vColor = aColor;\n"
                                         "    gl_Position = uViewProjection * vec4(world, 1.0);\n"
                                         "}\n";

const char* const particleFragmentShader = "#version 330 core\n"
                                           "precision mediump float;\n"
                                           "in vec2 vCorner;\n"
                                           "in vec4 vColor;\n"
                                           "layout(location = 0) out vec4 fragColor;\n"
                                           "void main() {\n"
                                           "    float d = length(vCorner);\n"
                                           "    if (d > 1.0) { discard; }\n"
                                           "    float glow = 1.0 - smoothstep(0.2, 1.0, d);\n"
                                           "    fragColor = vec4(vColor.rgb, vColor.a * glow);\n"
                                           "}\n";

#undef BW_MESH_INPUTS
#undef BW_LIGHTING

} // namespace Render::detail
