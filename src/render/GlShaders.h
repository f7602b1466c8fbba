#pragma once
#include <epoxy/gl.h>

#include <string>

// The shader pair every quad is drawn with. Vertex attributes: 0 position
// (x, y in sprite pixels, z depth 0..1), 1 texture coordinate, 2 colour
// (ARGB bytes as stored in a little-endian 32-bit value, normalised), 3 the
// textured flag (0 or 1). Uniforms: "uTexture" (unit 0), "uTargetSize".
namespace glshaders {

// Compiles and links the quad program; 0 with a reason on failure.
GLuint CreateQuadProgram(std::string* why);
// The program of pictures kept as Y, U, V planes: the same vertices, the
// planes on units 0, 1, 2 ("uPlaneY", "uPlaneU", "uPlaneV").
GLuint CreatePlanesProgram(std::string* why);

}  // namespace glshaders
