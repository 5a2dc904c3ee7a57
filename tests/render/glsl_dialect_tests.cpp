/*
 * Pins down how desktop GLSL 330 source is rewritten as ES 300 source. It compares strings only,
 * so it needs no window or GL context. The version line is swapped, default precisions follow it,
 * and the shader's own default float precision is removed; text without the 330 version line
 * passes through unchanged.
 */
#include "render/detail/glsl_dialect.hpp"

#include <gtest/gtest.h>
#include <string>

namespace Render::detail {
namespace {

TEST(GlslDialect, A330ShaderGetsTheEsVersionLineAndHighDefaultPrecisions) {
    const std::string es = GlslForEs("#version 330 core\n"
                                     "uniform float uTime;\n"
                                     "void main() {}\n");
    EXPECT_EQ(es, "#version 300 es\n"
                  "precision highp float;\n"
                  "precision highp int;\n"
                  "precision highp sampler2D;\n"
                  "precision highp sampler2DShadow;\n"
                  "uniform float uTime;\n"
                  "void main() {}\n");
}

TEST(GlslDialect, AShadersOwnDefaultFloatPrecisionIsDroppedSoSharedUniformsLink) {
    // The second precision line is indented and has a space before its semicolon, so matching must
    // not depend on exact spacing.
    const std::string es = GlslForEs("#version 330 core\n"
                                     "precision mediump float;\n"
                                     "  precision lowp float ;\n"
                                     "in highp vec3 vWorld;\n"
                                     "uniform highp sampler2DShadow uShadowMap;\n");
    // The inserted precisions are all highp, so a mediump or lowp still found could only come from
    // the shader's own lines.
    EXPECT_EQ(es.find("mediump"), std::string::npos);
    EXPECT_EQ(es.find("lowp"), std::string::npos);
    EXPECT_NE(es.find("in highp vec3 vWorld;\n"), std::string::npos) << "qualifiers on variables stay";
    EXPECT_NE(es.find("uniform highp sampler2DShadow uShadowMap;\n"), std::string::npos);
}

TEST(GlslDialect, SourcesNotWrittenFor330AreLeftAsTheyAre) {
    for (const std::string source : {"#version 300 es\nvoid main() {}\n", "void main() {}\n", ""}) {
        EXPECT_EQ(GlslForEs(source), source);
    }
    // Searching backwards from position 0 can match only at the very start, so 0 means the result
    // begins with the ES line.
    EXPECT_EQ(GlslForEs("#version 330 core").rfind("#version 300 es\n", 0), 0u)
        << "a version line without a newline after it is turned too";
}

} // namespace
} // namespace Render::detail
