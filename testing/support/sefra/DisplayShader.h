#pragma once

#include <string>
#include <vector>

#include "sefra/Shader.h"

namespace sefra {
class Texture;
}
class sefra1DLUT;
class sefra3DLUT;
class sefraMatrix;

// The vertex shader the viewers use: texture coordinates pass through.
extern const char* const kPassThroughVertex;

// The display shader skeleton beside this file (DisplaySkeleton.frag) with the generated
// texts of three pre-LUTs, a matrix and a 3D LUT in the given mode.
std::string composeDisplayShader(const sefra1DLUT (&preLuts)[3], const sefraMatrix& matrix, const sefra3DLUT& cube,
                                 int mode);

// Draws the image through the bound shader into the target texture, with
// the named textures bound on units 1, 2, ... and their samplers set.
void drawThrough(sefra::Shader& shader, sefra::Texture& image, sefra::Texture& target,
                 const std::vector<sefra::Texture*>& samplers);
