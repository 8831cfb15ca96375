/*
 * Builds a GL program from up to three stage sources and keeps it, with a cache of name locations,
 * in a storage that copies of the handle share. Loading reads the files and expands their
 * includes, then passes the texts to apply, which deletes the old program, compiles and attaches
 * each non-empty stage and links. Inside a build, failures travel as thrown ErrorValues that gain
 * context on the way up, and apply turns them into its return value. Uniform setters act on the
 * bound program but look names up in this one, so the shader must be bound first.
 */
#include "sefra/Shader.h"

#include <GL/glew.h>

#include <atomic>
#include <cstring>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/GlError.h"
#include "sefra/GlslNumber.h"
#include "sefra/ShaderSource.h"

namespace sefra {

namespace {

constexpr size_t kLogSize = 4096;

// Process-wide and shared by all shaders. Relaxed order is enough because no other data is
// published through the count.
std::atomic<uint64_t> links{0};

const char* stageName(uint32_t stage) {
  switch (stage) {
    case GL_GEOMETRY_SHADER_EXT: return "geometry";
    case GL_VERTEX_SHADER_ARB: return "vertex";
    case GL_FRAGMENT_SHADER_ARB: return "fragment";
    default: return "unknown";
  }
}

// The buffer is cleared and GL is given one byte less than its size, so the text is terminated,
// and empty when GL writes nothing. Longer logs are cut to fit.
std::string infoLog(GLhandleARB object) {
  char log[kLogSize];
  std::memset(log, 0, sizeof log);
  glGetInfoLogARB(object, kLogSize - 1, nullptr, log);
  return log;
}

}  // namespace

ShaderStorage::~ShaderStorage() {
  // Deleting is a GL call and needs a current context; without one it is skipped.
  if (Platform::currentGlContext()) deleteProgram();
}

void ShaderStorage::deleteProgram() {
  if (mProgram != 0) glDeleteObjectARB(mProgram);
  // Zero means no program: a second call does nothing, and compileStage creates a new program when
  // it sees it.
  mProgram = 0;
}

Shader::Shader(Gpu* gpu) : GpuProperty(gpu), sefraStorageProperty<ShaderStorage>(new ShaderStorage) {}

Shader::~Shader() = default;

ErrorValue Shader::apply(const std::string& geometrySource, const std::string& vertexSource,
                         const std::string& fragmentSource) {
  ErrorValue result;
  try {
    // The old program goes first, so the first non-empty stage starts a fresh one. It is gone even
    // when the new sources fail to compile.
    getStorage()->deleteProgram();
    compileStage(geometrySource, GL_GEOMETRY_SHADER_EXT);
    compileStage(vertexSource, GL_VERTEX_SHADER_ARB);
    compileStage(fragmentSource, GL_FRAGMENT_SHADER_ARB);
    link();
    checkGlError();
    // Locations belong to one link, so names are looked up afresh in the new program.
    getStorage()->mLocations.clear();
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error applying shader.");
  }
  return result;
}

void Shader::compileStage(const std::string& source, uint32_t stage) {
  if (source.empty()) return;
  ShaderStorage* storage = getStorage();
  try {
    // The first stage with source creates the program and later stages join it. With three empty
    // sources none is made, and link returns at once.
    if (storage->mProgram == 0) storage->mProgram = glCreateProgramObjectARB();
    const GLhandleARB shader = glCreateShaderObjectARB(stage);
    const GLcharARB* text = source.c_str();
    glShaderSourceARB(shader, 1, &text, nullptr);
    glCompileShaderARB(shader);
    glAttachObjectARB(storage->mProgram, shader);
    // An attached shader is only marked for deletion and lives until its program lets go of it.
    // The status and log queries below therefore still work, and no exit has to free the shader.
    glDeleteObjectARB(shader);
    GLint status = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    // The log goes in as an argument, not as the format, so percent signs in it do no harm.
    if (status == 0) throw ErrorValue("%s", infoLog(shader).c_str());
    // Mesa has no EXT_geometry_shader4: there the source declares its
    // primitives with layout qualifiers instead.
    if (stage == GL_GEOMETRY_SHADER_EXT && glProgramParameteriEXT) {
      // These parameters take effect at the next link, so the primitive types must be set on the
      // shader before apply runs.
      glProgramParameteriEXT(storage->mProgram, GL_GEOMETRY_INPUT_TYPE_EXT, storage->mGeometryInputType);
      glProgramParameteriEXT(storage->mProgram, GL_GEOMETRY_OUTPUT_TYPE_EXT, storage->mGeometryOutputType);
      GLint maximum = 0;
      glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &maximum);
      // Declares the largest vertex count the implementation allows, so the source needs no count
      // of its own.
      glProgramParameteriEXT(storage->mProgram, GL_GEOMETRY_VERTICES_OUT_EXT, maximum);
    }
    checkGlError();
  } catch (ErrorValue& error) {
    error.append("Error compiling %s shader.", stageName(stage));
    throw;
  }
}

void Shader::link() {
  ShaderStorage* storage = getStorage();
  if (storage->mProgram == 0) return;
  try {
    // Counted before the result is known, so failed links are included; a build without stages has
    // returned above and is not.
    links.fetch_add(1, std::memory_order_relaxed);
    glLinkProgramARB(storage->mProgram);
    GLint status = 0;
    glGetObjectParameterivARB(storage->mProgram, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (status == 0) throw ErrorValue("%s", infoLog(storage->mProgram).c_str());
    checkGlError();
  } catch (ErrorValue& error) {
    error.append("Error linking shader.");
    throw;
  }
}

uint64_t Shader::linkCount() { return links.load(std::memory_order_relaxed); }

ErrorValue Shader::validate() {
  ErrorValue result;
  const GLuint program = getStorage()->mProgram;
  // GL validates against the state current at the time of the call, so call this with the state
  // set up as for drawing.
  glValidateProgramARB(program);
  char log[kLogSize];
  std::memset(log, 0, sizeof log);
  glGetProgramInfoLog(program, kLogSize - 1, nullptr, log);
  if (log[0] != '\0') {
    result.set("%s", log);
    result.append("Error validating shader.");
  }
  return result;
}

ErrorValue Shader::load(const std::string& baseName) {
  return load(baseName + ".geometry", baseName + ".vertex", baseName + ".fragment");
}

// All three files are read before the first include is expanded, and the first error stops the
// rest. Since apply runs last, a missing file leaves the present program untouched. An empty file
// name gives an empty text, which leaves that stage out.
ErrorValue Shader::load(const std::string& geometryFile, const std::string& vertexFile,
                        const std::string& fragmentFile) {
  std::string texts[3];
  const std::string* files[3] = {&geometryFile, &vertexFile, &fragmentFile};
  ErrorValue result;
  for (int i = 0; i < 3 && !result.isError; ++i) result = ShaderSource::readFile(*files[i], texts[i]);
  for (int i = 0; i < 3 && !result.isError; ++i) result = ShaderSource::expandIncludes(texts[i]);
  if (!result.isError) result = apply(texts[0], texts[1], texts[2]);
  result.append("Error loading shader.");
  return result;
}

// Asks GL once per name and build. A name that is not an active uniform gives -1, which is cached
// too; GL silently ignores uniform calls with that location.
int32_t Shader::uniformLocation(const std::string& name) {
  ShaderStorage* storage = getStorage();
  auto found = storage->mLocations.find(name);
  if (found != storage->mLocations.end()) return found->second;
  const int32_t location = glGetUniformLocationARB(storage->mProgram, name.c_str());
  storage->mLocations[name] = location;
  return location;
}

// Works like uniformLocation and stores into the same map.
int32_t Shader::attributeLocation(const std::string& name) {
  ShaderStorage* storage = getStorage();
  auto found = storage->mLocations.find(name);
  if (found != storage->mLocations.end()) return found->second;
  const int32_t location = glGetAttribLocationARB(storage->mProgram, name.c_str());
  storage->mLocations[name] = location;
  return location;
}

void Shader::setUniform(const std::string& name, int value) { glUniform1iARB(uniformLocation(name), value); }

void Shader::setUniform(const std::string& name, float value) { glUniform1fARB(uniformLocation(name), value); }

void Shader::setUniform(const std::string& name, double value) {
  glUniform1fARB(uniformLocation(name), static_cast<float>(value));
}

// Reads size * count floats: size 4 with count 2 takes 8 floats as two vectors. Matrices are
// passed untransposed, so their values must be in column order.
void Shader::setUniform(const std::string& name, const float* values, int size, int count) {
  switch (size) {
    case 1: glUniform1fvARB(uniformLocation(name), count, values); break;
    case 2: glUniform2fvARB(uniformLocation(name), count, values); break;
    case 3: glUniform3fvARB(uniformLocation(name), count, values); break;
    case 4: glUniform4fvARB(uniformLocation(name), count, values); break;
    case 9: glUniformMatrix3fvARB(uniformLocation(name), count, GL_FALSE, values); break;
    case 16: glUniformMatrix4fvARB(uniformLocation(name), count, GL_FALSE, values); break;
    default: throw ErrorValue("Shader::setUniform() unsupported array size %d", size);
  }
}

void Shader::setAttribute(const std::string& name, float value) { glVertexAttrib1fARB(attributeLocation(name), value); }

// One vector of 1 to 4 floats; with another size the attribute keeps its value.
void Shader::setAttribute(const std::string& name, const float* values, int size) {
  switch (size) {
    case 1: glVertexAttrib1fvARB(attributeLocation(name), values); break;
    case 2: glVertexAttrib2fvARB(attributeLocation(name), values); break;
    case 3: glVertexAttrib3fvARB(attributeLocation(name), values); break;
    case 4: glVertexAttrib4fvARB(attributeLocation(name), values); break;
    default: break;
  }
}

std::string Shader::toGlsl(int value) { return std::to_string(value); }

std::string Shader::toGlsl(double value) { return glslNumber(value); }

ErrorValue Shader::doBind(int32_t) {
  glUseProgramObjectARB(getStorage()->mProgram);
  return ErrorValue();
}

ErrorValue Shader::doUnbind(int32_t) {
  // Leaves no program bound, rather than the one that was bound before doBind.
  glUseProgramObjectARB(0);
  return ErrorValue();
}

}  // namespace sefra
