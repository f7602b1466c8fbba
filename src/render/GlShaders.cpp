// GLSL 330 core sources of the quad program and of the Y, U, V plane program.
#include "render/GlShaders.h"

#include <vector>

namespace glshaders {
namespace {

// Sprite vertices sit half a pixel up and left of the pixel grid (pixel
// centres on whole coordinates); GL puts pixel centres at .5, so adding 0.5
// makes a quad cover exactly the pixels it was meant for, with each pixel
// centre on a texel centre. Screen y runs down, GL's up.
constexpr const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aTextured;
uniform vec2 uTargetSize;
out vec2 vTexCoord;
out vec4 vColour;
flat out float vTextured;
void main() {
    vec2 p = aPosition.xy + 0.5;
    gl_Position = vec4(p.x * 2.0 / uTargetSize.x - 1.0, 1.0 - p.y * 2.0 / uTargetSize.y,
                       aPosition.z * 2.0 - 1.0, 1.0);
    vTexCoord = aTexCoord;
    vColour = aColour.zyxw;
    vTextured = aTextured;
}
)";

// Texel times corner colour, alpha included; untextured quads use white.
constexpr const char* kFragmentSource = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColour;
flat in float vTextured;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    vec4 texel = vTextured > 0.5 ? texture(uTexture, vTexCoord) : vec4(1.0);
    fragColour = texel * vColour;
}
)";

// A picture kept as three planes, converted to RGB with the MPEG-1 matrix
// (BT.601, limited range: luma 16..235, chroma 16..240 around 128), then
// treated as the quad program treats a texel: times the corner colour, the
// corner alpha as alpha. The chroma planes are half the size of the luma
// texture, so the same coordinate reaches the matching chroma sample.
constexpr const char* kPlanesFragmentSource = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColour;
flat in float vTextured;
uniform sampler2D uPlaneY;
uniform sampler2D uPlaneU;
uniform sampler2D uPlaneV;
out vec4 fragColour;
void main() {
    float y = (texture(uPlaneY, vTexCoord).r - 16.0 / 255.0) * (255.0 / 219.0);
    float u = (texture(uPlaneU, vTexCoord).r - 128.0 / 255.0) * (255.0 / 224.0);
    float v = (texture(uPlaneV, vTexCoord).r - 128.0 / 255.0) * (255.0 / 224.0);
    vec3 rgb = vec3(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u);
    fragColour = vec4(clamp(rgb, 0.0, 1.0), 1.0) * vColour;
}
)";

GLuint Compile(GLenum type, const char* source, std::string* why) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    if (why) *why = std::string("quad shader does not compile: ") + text.data();
    glDeleteShader(shader);
    return 0;
}

GLuint Link(const char* fragmentSource, std::string* why) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexSource, why);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, why);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    if (why) *why = "quad shader does not link";
    glDeleteProgram(program);
    return 0;
}

}  // namespace

GLuint CreateQuadProgram(std::string* why) {
    return Link(kFragmentSource, why);
}

GLuint CreatePlanesProgram(std::string* why) {
    return Link(kPlanesFragmentSource, why);
}

}  // namespace glshaders
