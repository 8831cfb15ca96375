/*
 * Turns a lattice of integers into a float texture and writes the GLSL macro that interpolates in
 * it. A load goes from loadFile through setData, which checks the lattice with checkCube and
 * flattens it to floats, to uploadCube, which makes the texture on the first call and refills it
 * afterwards. The generated text holds the lattice size as a literal taken from the shared cube
 * state, so it is asked for after the first upload. The text helpers each append a part of one
 * macro and must run in the order getInterpolationCode gives them.
 */
#include "sefra/sefra3DLUT.h"

#include <GL/glew.h>

#include <exception>

#include "base/ErrorValue.h"
#include "luts/CLUT.h"
#include "sefra/Gpu.h"
#include "sefra/Shader.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "sefra/sefraMemoryManager.h"

namespace {

// The lattice size Lustre files are read into; the file's header may name another.
constexpr int kLustreSize = 33;

// One line of a macro: the text, a blank and the continuation backslash.
void line(std::string& code, const std::string& text) { code += text + " \\\n"; }
// The backslash directly behind the text.
void lineDirect(std::string& code, const std::string& text) { code += text + "\\\n"; }

// Index i becomes the coordinate i / (N - 1), which nearest sampling maps back to entry i: with N
// = 33, i = 16 gives 0.5, and 0.5 * 33 = 16.5 lies in texel 16. The last index gives 1.0 and
// relies on clamping to the edge. The swizzle puts blue on s and red on the depth, as the entries
// are stored.
std::string fetch(const std::string& sampler, const std::string& corner) {
  return "texture3D(" + sampler + ", ((ci + " + corner + ") * texel).zyx).xyz";
}

// Opens the macro and splits the input into a lattice cell and the position inside it. With N = 33
// an input of 0.4 gives 12.8, so ci is 12 and the fraction 0.8. An input of 1.0 gives ci 32 and
// fraction 0, so the corners beyond the lattice get weight 0.
void cellLines(std::string& code, const std::string& name, const std::string& sampler, int size,
               const std::string& fraction) {
  // The sampler name is part of the macro name, which keeps the macros of several cubes in one
  // shader apart.
  line(code, "#define " + name + sampler + "(idx, result)");
  // The braces give each use its own scope, so the macro can be used repeatedly without declaring
  // its locals twice.
  line(code, "{");
  line(code, "float N = float(" + sefra::Shader::toGlsl(size) + ");");
  line(code, "float texel = 1.0 / (N - 1.0);");
  line(code, "vec3 ci = vec3(floor(idx * (N - 1.0)));");
  // The input is not read after this line and result is assigned later, so both arguments may be
  // the same variable.
  line(code, "vec3 " + fraction + " = (idx * (N - 1.0)) - ci;");
}

void useLine(std::string& code, const std::string& name, const std::string& sampler, const std::string& color,
             const std::string& output) {
  // The leading newline is needed: some bodies end in a backslash, and without an empty line after
  // it this call would become part of the macro.
  code += "\n" + name + sampler + "(" + color + ", " + output + ");\n";
}

// Finds the largest and smallest fraction without branching on the case. Each comparison clears
// the loser's component, and the product leaves a single 1. For f = (0.7, 0.2, 0.5) largest is
// (1,0,0) and smallest (0,1,0).
void maskLines(std::string& code) {
  line(code, "vec3 maxRG = ( f.r > f.g ) ? vec3(1.0,0.0,1.0) : vec3(0.0,1.0,1.0);");
  line(code, "vec3 maxGB = ( f.g > f.b ) ? vec3(1.0,1.0,0.0) : vec3(1.0,0.0,1.0);");
  line(code, "vec3 maxRB = ( f.r > f.b ) ? vec3(1.0,1.0,0.0) : vec3(0.0,1.0,1.0);");
  lineDirect(code, "vec3 minRG = vec3(1.0,1.0,2.0) - maxRG;");
  line(code, "vec3 minGB = vec3(2.0,1.0,1.0) - maxGB;");
  line(code, "vec3 minRB = vec3(1.0,2.0,1.0) - maxRB;");
  line(code, "vec3 largest = maxRG * maxGB * maxRB;");
  line(code, "vec3 smallest = minRG * minGB * minRB;");
}

// Gives the same two unit vectors by nested selection. If all three fractions are equal both name
// blue, which does no harm: f1 and f2 become 0 and only the two ends of the cell's diagonal count.
void selectionLines(std::string& code) {
  line(code,
       "vec3 largest = ( f.r > f.g ) ? ( f.r > f.b ) ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0) : "
       "( f.g > f.b ) ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);");
  line(code,
       "vec3 smallest = ( f.r < f.g ) ? ( f.r < f.b ) ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0) : "
       "( f.g < f.b ) ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);");
}

// Blends the four corners of the tetrahedron around the point. For f = (0.7, 0.2, 0.5) lookup2 is
// (1,0,1), and the weights f0 to f3 are 0.3, 0.2, 0.3 and 0.2, which add up to 1.
void weightedCornerLines(std::string& code, const std::string& sampler) {
  line(code, "vec3 lookup2 = vec3(1.0, 1.0, 1.0) - smallest;");
  line(code, "vec3 lut0 = " + fetch(sampler, "vec3(0.0, 0.0, 0.0)") + ";");
  line(code, "vec3 lut1 = " + fetch(sampler, "largest") + ";");
  line(code, "vec3 lut2 = " + fetch(sampler, "lookup2") + ";");
  line(code, "vec3 lut3 = " + fetch(sampler, "vec3(1.0, 1.0, 1.0)") + ";");
  line(code, "float f0 = dot( largest , f );");
  line(code, "float f3 = dot( smallest , f );");
  line(code, "float f12 = dot( lookup2 - largest , f );");
  line(code, "float f1 = f0 - f12;");
  line(code, "float f2 = f12 - f3;");
  // Turned round only now, because f1 above needs f0 as the plain largest fraction.
  lineDirect(code, "f0 = 1.0 - f0;");
  line(code, "result = (f0 * lut0 + f1 * lut1 + f2 * lut2 + f3 * lut3) / 65535.0;");
  // No backslash here, so the macro ends.
  code += "} \n";
}

// One ordering of the fractions: x, y and z name the components from largest to smallest, first is
// the corner one step along x, and second the corner a further step along y.
struct Tetrahedron {
  char x, y, z;
  const char* first;
  const char* second;
};

void caseLines(std::string& code, const std::string& sampler, const Tetrahedron& t) {
  const std::string x(1, t.x), y(1, t.y), z(1, t.z);
  code += "result = ((1.0 - f." + x + ") * " + fetch(sampler, "vec3(0.0, 0.0, 0.0)") + "  \\\n";
  code += "+ (f." + x + " - f." + y + ") * " + fetch(sampler, std::string("vec3(") + t.first + ")") + "  \\\n";
  code += "+ (f." + y + " - f." + z + ") * " + fetch(sampler, std::string("vec3(") + t.second + ")") + "  \\\n";
  line(code, "+ (      f." + z + ") * " + fetch(sampler, "vec3(1.0, 1.0, 1.0)") + ") / 65535.0;");
}

// Picks one of the six orderings by comparisons, so just the four fetches of that case are needed.
// The order of kCases must match kConditions: three cases with red above green, then three for the
// rest. On a tie either neighbour is right, since the corner on which they differ has weight 0.
void branchLines(std::string& code, const std::string& sampler) {
  static const Tetrahedron kCases[6] = {
      {'r', 'g', 'b', "1.0, 0.0, 0.0", "1.0, 1.0, 0.0"}, {'r', 'b', 'g', "1.0, 0.0, 0.0", "1.0, 0.0, 1.0"},
      {'b', 'r', 'g', "0.0, 0.0, 1.0", "1.0, 0.0, 1.0"}, {'b', 'g', 'r', "0.0, 0.0, 1.0", "0.0, 1.0, 1.0"},
      {'g', 'b', 'r', "0.0, 1.0, 0.0", "0.0, 1.0, 1.0"}, {'g', 'r', 'b', "0.0, 1.0, 0.0", "1.0, 1.0, 0.0"}};
  static const char* const kConditions[2][2] = {{"if (f.g > f.b)", "else if (f.r > f.b)"},
                                                {"if (f.b > f.g)", "else if (f.b > f.r)"}};
  for (int half = 0; half < 2; ++half) {
    line(code, half == 0 ? "if (f.r > f.g)" : "else");
    line(code, "{");
    for (int branch = 0; branch < 3; ++branch) {
      line(code, branch < 2 ? kConditions[half][branch] : "else");
      line(code, "{");
      caseLines(code, sampler, kCases[half * 3 + branch]);
      line(code, "}");
    }
    line(code, "}");
  }
  line(code, "}");
}

// Weights all eight corners by the opposite partial volumes. The digits of a corner name stand for
// red, green and blue, and kWeights must keep the order of kCorners. For f0 = (0.5, 0.25, 0.0) the
// weights f000 and f100 are 0.375, f010 and f110 are 0.125, and the others 0.
void trilinearLines(std::string& code, const std::string& sampler) {
  static const char* const kWeights[8] = {
      "(1.0 - f0.r) * (1.0 - f0.g) * (1.0 - f0.b)", "(1.0 - f0.r) * (1.0 - f0.g) * (      f0.b)",
      "(1.0 - f0.r) * (      f0.g) * (1.0 - f0.b)", "(1.0 - f0.r) * (      f0.g) * (      f0.b)",
      "(      f0.r) * (1.0 - f0.g) * (1.0 - f0.b)", "(      f0.r) * (1.0 - f0.g) * (      f0.b)",
      "(      f0.r) * (      f0.g) * (1.0 - f0.b)", "(      f0.r) * (      f0.g) * (      f0.b)"};
  static const char* const kCorners[8] = {"000", "001", "010", "011", "100", "101", "110", "111"};
  for (int i = 0; i < 8; ++i) line(code, std::string("float f") + kCorners[i] + " = " + kWeights[i] + ";");
  for (int i = 0; i < 8; ++i) {
    const char* c = kCorners[i];
    const std::string corner = std::string("vec3(") + c[0] + ".0, " + c[1] + ".0, " + c[2] + ".0)";
    const std::string term = std::string(i == 0 ? "result = (" : "") + "(f" + c + " * " + fetch(sampler, corner) + ")";
    if (i < 7) {
      line(code, term + " +");
    } else {
      code += term + "   \\\n";
    }
  }
  // 65535.0 like the tetrahedral modes, so that the last entry reads as 1.0.
  line(code, ") / 65535.0;");
  line(code, "}");
}

template <typename T, typename Convert>
std::vector<float> floatsOf(const CLUT<T>& lut, int channels, Convert convert) {
  // The cast comes first so that the whole product is computed as size_t and not as int.
  const size_t count = static_cast<size_t>(lut.m_size) * lut.m_size * lut.m_size;
  std::vector<float> values(count * channels);
  for (size_t i = 0; i < count; ++i) convert(lut.m_data[i], &values[i * channels]);
  return values;
}

}  // namespace

sefra3DLUT::sefra3DLUT(sefra::Gpu* gpu)
    : sefra::Texture(gpu), sefraStorageProperty<sefra3DLUTStorage>(new sefra3DLUTStorage) {}

sefra3DLUT::~sefra3DLUT() = default;

ErrorValue sefra3DLUT::create() { return ErrorValue(); }

// Runs before any conversion or upload. A size of 1 would make the macro divide by N - 1 = 0. One
// edge is enough to compare, because uploadCube makes width and height equal.
ErrorValue sefra3DLUT::checkCube(int32_t size, int32_t channels) const {
  if (size <= 1) return ErrorValue("Invalid 3D LUT: insufficent number of vertices (%d)", size);
  if (isCreated() && size != getWidth()) {
    return ErrorValue("Invalid 3D LUT: %d vertices per axis, but the texture holds %d.", size, getWidth());
  }
  if (isCreated() && channels != getCube()->mChannels) {
    return ErrorValue("Invalid 3D LUT: %d channels, but the texture holds %d.", channels, getCube()->mChannels);
  }
  return ErrorValue();
}

ErrorValue sefra3DLUT::setData(const CLUT<RgbTriple<int>>& lut) {
  ErrorValue result = checkCube(lut.m_size, 3);
  if (result.isError) return result;
  return uploadCube(lut.m_size, 3, floatsOf(lut, 3, [](const RgbTriple<int>& entry, float* out) {
                      out[0] = static_cast<float>(entry.r);
                      out[1] = static_cast<float>(entry.g);
                      out[2] = static_cast<float>(entry.b);
                    }));
}

ErrorValue sefra3DLUT::setData(const CLUT<int32_t>& lut) {
  ErrorValue result = checkCube(lut.m_size, 1);
  if (result.isError) return result;
  return uploadCube(lut.m_size, 1,
                    floatsOf(lut, 1, [](int32_t entry, float* out) { out[0] = static_cast<float>(entry); }));
}

ErrorValue sefra3DLUT::uploadCube(int32_t size, int32_t channels, const std::vector<float>& values) {
  if (!isCreated()) {
    // Three-channel lattices are held with a fourth channel: software OpenGL
    // fetches 16-byte texels much faster than 12-byte ones, and every pixel
    // of the viewer reads the lattice four times.
    sefraTextureInternalFormat internal;
    // A luminance texel reads back with its value in red, green and blue, so the macro's .xyz
    // works for one channel too.
    internal.set(channels == 3 ? GL_RGBA32F_ARB : GL_LUMINANCE32F_ARB);
    sefraTextureExternalFormat external;
    // Describes the host data, which stays at three floats per entry; GL fills the fourth channel
    // itself.
    external.set(channels == 3 ? GL_RGB : GL_RED, GL_FLOAT);
    // Nearest sampling, because the macro does the interpolation and needs unmixed entries.
    ErrorValue created = sefra::Texture::create(size, size, internal, external, GL_TEXTURE_3D, GL_NEAREST, GL_NEAREST,
                                                GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    if (created.isError) return created;
  }
  // Set before the copy, so even after a failed copy the state describes the existing texture, and
  // checkCube compares the next upload with it.
  sefra3DLUTStorage* cube = getCube();
  cube->mSize = size;
  cube->mChannels = channels;
  cube->mLargestIndex = size - 1;
  cube->mLatticeSize = size;
  return mGpu->getMemoryManager()->copyMemoryToTexture(*this, values.data());
}

ErrorValue sefra3DLUT::loadFile(const std::string& path) {
  ErrorValue result;
  try {
    CLUT<RgbTriple<int>> lut;
    lut.resize(kLustreSize);
    result = lut.readLustreFile(path, 65535);
    // A file whose size differs from that of the existing texture is refused here.
    if (!result.isError) result = setData(lut);
  } catch (const ErrorValue& error) {
    result = error;
  } catch (const std::exception& error) {
    result.set("%s", error.what());
  }
  result.append("Failed to load 3D LUT file %s.", path.c_str());
  return result;
}

std::string sefra3DLUT::getInterpolationCode(const std::string& color, const std::string& output, int mode) const {
  if (mode < 0 || mode > 3) return "";
  const std::string sampler = getUniformName();
  // Before the first upload this is the default of the cube state, not the size of a real lattice.
  const int size = getCube()->mSize;
  const std::string name = mode == 0 ? "trilinear" : "tetrahedral";
  std::string code;
  // The fraction's name must match the lines that follow: the trilinear weights read f0, while the
  // tetrahedral lines read f and two of those modes declare f0 as a weight.
  cellLines(code, name, sampler, size, mode == 0 ? "f0" : "f");
  switch (mode) {
    case 0:
      trilinearLines(code, sampler);
      break;
    case 1:
      maskLines(code);
      weightedCornerLines(code, sampler);
      break;
    case 2:
      selectionLines(code);
      weightedCornerLines(code, sampler);
      break;
    default:
      branchLines(code, sampler);
      break;
  }
  useLine(code, name, sampler, color, output);
  return code;
}
