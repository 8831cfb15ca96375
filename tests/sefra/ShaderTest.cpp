/*
 * Covers building, binding and loading shader programs, together with the text handling in front
 * of them: include expansion and number formatting. A program is built from geometry, vertex and
 * fragment text, given directly to apply or read from files by load, and an empty stage text adds
 * no stage. Failures come back as nested messages whose innermost part is the driver log or the
 * file problem. The file tests run inside a WorkingFolder, because shader names are looked up
 * relative to the process's working folder.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <unistd.h>

#include <string>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "sefra/GlError.h"
#include "sefra/ScopedBind.h"
#include "sefra/Shader.h"
#include "sefra/ShaderSource.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace {

const char* const kVertex = "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
const char* const kFragment = "uniform int uImage;\nvoid main() { gl_FragColor = vec4(float(uImage)); }\n";
const char* const kGeometry =
    "#version 150\nlayout(points) in;\nlayout(points, max_vertices = 1) out;\n"
    "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n";

GLint currentProgram() {
  // GL leaves the value untouched when a query fails, so -1 cannot be mistaken for program 0,
  // which means that none is bound.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return program;
}

GLint attachedObjects(GLuint program) {
  GLint count = -1;
  glGetObjectParameterivARB(program, GL_OBJECT_ATTACHED_OBJECTS_ARB, &count);
  return count;
}

// Runs the test body with a temporary folder as the working folder.
class WorkingFolder {
 public:
  // The members are initialised before this body runs, so the earlier folder is recorded before
  // the change. With a null buffer getcwd allocates the path, which the destructor has to free.
  WorkingFolder() : mPrevious(getcwd(nullptr, 0)) { EXPECT_EQ(chdir(mFolder.path().c_str()), 0); }
  // Goes back first: mFolder is destroyed after this body, and until then the process would still
  // be standing inside it.
  ~WorkingFolder() {
    EXPECT_EQ(chdir(mPrevious), 0);
    free(mPrevious);
  }
  void write(const std::string& name, const std::string& text) { TestSupport::writeFile(mFolder.file(name), text); }
  const std::string& path() const { return mFolder.path(); }

 private:
  TestSupport::TemporaryFolder mFolder;
  char* mPrevious;
};

}  // namespace

TEST_F(GlTest, ShadersBuildBindAndReplaceTheirProgram) {
  sefra::Shader shader(mGpu.get());
  ErrorValue built = shader.apply("", kVertex, kFragment);
  ASSERT_FALSE(built.isError) << built.message;
  const GLuint first = shader.getProgram();
  EXPECT_NE(first, 0u);
  // The empty geometry text attaches nothing, which leaves the vertex and fragment stages.
  EXPECT_EQ(attachedObjects(first), 2);
  {
    sefra::scoped_bind bound(&shader);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(first));
    shader.setUniform("uImage", 3);
    GLint value = -1;
    glGetUniformivARB(first, glGetUniformLocationARB(first, "uImage"), &value);
    EXPECT_EQ(value, 3);
    // An unsupported size throws for a uniform array, whereas the attribute call below takes the
    // same size without throwing.
    EXPECT_EQ(TestSupport::thrownMessage([&] {
                const float values[5] = {};
                shader.setUniform("uImage", values, 5, 1);
              }),
              "Shader::setUniform() unsupported array size 5");
    const float values[5] = {};
    shader.setAttribute("gl_Vertex", values, 5);
  }
  EXPECT_EQ(currentProgram(), 0);

  // A rebuild deletes the earlier program, also a failed one, and looks
  // uniforms up in the new program.
  ASSERT_FALSE(shader.apply("", kVertex, std::string("float pad;\n") + kFragment).isError);
  EXPECT_FALSE(glIsProgram(first));
  EXPECT_TRUE(shader.getStorage()->mLocations.empty());
  const GLuint second = shader.getProgram();
  EXPECT_TRUE(shader.apply("", kVertex, "void main() { undeclared = 1.0; }\n").isError);
  EXPECT_FALSE(glIsProgram(second));
  ASSERT_FALSE(shader.apply("", kVertex, kFragment).isError);
  {
    sefra::scoped_bind bound(&shader);
    shader.setUniform("uImage", 7);
    GLint value = -1;
    glGetUniformivARB(shader.getProgram(), glGetUniformLocationARB(shader.getProgram(), "uImage"), &value);
    EXPECT_EQ(value, 7);
  }

  // With all three texts empty the build succeeds without a program, and binding such a shader
  // leaves program 0 current.
  sefra::Shader none(mGpu.get());
  ASSERT_FALSE(none.apply("", "", "").isError);
  EXPECT_EQ(none.getProgram(), 0u);
  sefra::scoped_bind bound(&none);
  EXPECT_EQ(currentProgram(), 0);
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);
}

TEST_F(GlTest, ShaderFailuresCarryTheDriverLog) {
  sefra::Shader shader(mGpu.get());
  const std::string compile = shader.apply("", kVertex, "void main() { undeclared = 1.0; }\n").message;
  const std::string compilePrefix = "Error applying shader.\n  - Error compiling fragment shader.\n  - ";
  ASSERT_EQ(compile.substr(0, compilePrefix.size()), compilePrefix);
  // The wording of the log belongs to the driver, so the test looks just for the offending name in
  // it.
  EXPECT_NE(compile.find("undeclared"), std::string::npos) << compile;

  // Each stage compiles by itself here; the fault shows when linking, as the fragment stage reads
  // a varying that the vertex stage never writes.
  const std::string link =
      shader.apply("", kVertex, "varying vec4 neverWritten;\nvoid main() { gl_FragColor = neverWritten; }\n").message;
  const std::string linkPrefix = "Error applying shader.\n  - Error linking shader.\n  - ";
  ASSERT_EQ(link.substr(0, linkPrefix.size()), linkPrefix);
  // Something must follow the prefix, so the driver's link log was not empty.
  EXPECT_GT(link.size(), linkPrefix.size());

  // A failing geometry stage ends the build before the vertex stage.
  const std::string geometry = shader.apply("#version 150\nvoid main() { broken }\n", kVertex, kFragment).message;
  EXPECT_EQ(geometry.rfind("Error applying shader.\n  - Error compiling geometry shader.\n  - ", 0), 0u) << geometry;
  // The failed build still leaves a program behind, with the geometry stage alone attached to it.
  EXPECT_EQ(attachedObjects(shader.getProgram()), 1);
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);
}

TEST_F(GlTest, ShadersLoadFromTheWorkingFolderWithIncludes) {
  WorkingFolder folder;
  // The geometry file may be empty, but it has to exist: load reads it first and fails when it is
  // absent, as "missing" shows below.
  folder.write("display.geometry", "");
  folder.write("display.vertex", kVertex);
  // The includes are nested: the fragment file pulls in body.glsl, which pulls in uniforms.glsl.
  folder.write("display.fragment", "#include \"body.glsl\"\n");
  folder.write("body.glsl", "#include \"uniforms.glsl\"\nvoid main() { gl_FragColor = vec4(float(uImage)); }\n");
  folder.write("uniforms.glsl", "uniform int uImage;\n");
  sefra::Shader shader(mGpu.get());
  ErrorValue loaded = shader.load("display");
  ASSERT_FALSE(loaded.isError) << loaded.message;
  EXPECT_NE(shader.getProgram(), 0u);
  EXPECT_EQ(attachedObjects(shader.getProgram()), 2);

  EXPECT_EQ(shader.load("missing").message, "Error loading shader.\n  - Error reading shader file '" + folder.path() +
                                                "/missing.geometry'.\n  - File not found.");
  folder.write("broken.fragment", "#include \"absent.glsl\"\n");
  // An empty geometry name skips that stage's file, so the first failure is the include inside the
  // fragment file.
  EXPECT_EQ(shader.load("", "display.vertex", "broken.fragment").message,
            "Error loading shader.\n  - Error including external shader.\n  - Error reading shader file '" +
                folder.path() + "/absent.glsl'.\n  - File not found.");
}

TEST(ShaderSources, IncludeExpansionRules) {
  WorkingFolder folder;
  folder.write("a.glsl", "float a;");
  folder.write("self.glsl", "x #include \"self.glsl\"");
  struct Case {
    std::string text;
    std::string expanded;
    std::string error;
  };
  // A directive without a closing quote, with an empty name or without quotes stays in the text
  // unchanged and is no error. A file that includes itself would expand forever, so the expansion
  // stops after 64 includes.
  const Case cases[] = {
      {"1 #include \"a.glsl\" 2", "1 float a; 2", ""},
      {"#include \"a.glsl\"#include \"a.glsl\"", "float a;float a;", ""},
      {"#include \"a.glsl", "#include \"a.glsl", ""},
      {"#include \"\" tail", "#include \"\" tail", ""},
      {"#include a.glsl", "#include a.glsl", ""},
      {"", "", ""},
      {"#include \"self.glsl\"", "",
       "Error including external shader.\n  - More than 64 includes: a file includes itself."},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ErrorValue result = sefra::ShaderSource::expandIncludes(text);
    EXPECT_EQ(result.message, c.error) << c.text;
    // After an error the contents of text are left unchecked.
    if (c.error.empty()) {
      EXPECT_EQ(text, c.expanded) << c.text;
    }
  }
}

TEST(ShaderSources, NumbersPrintAsGlslLiterals) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values get ".0" and the rest six decimals, without an exponent even for 1e11. Negative
  // zero loses its sign, and infinity and NaN both print as the largest finite float, since
  // neither has a GLSL literal.
  const Case cases[] = {
      {2.0, "2.0"},
      {-3.0, "-3.0"},
      {0.5, "0.500000"},
      {1e-7, "0.000000"},
      {-0.0, "0.0"},
      {1e11, "100000000000.0"},
      {-2.5e10, "-25000000000.0"},
      {1.0 / 3.0, "0.333333"},
      {std::numeric_limits<double>::infinity(), "340282346638528859811704183484516925440.0"},
      {std::numeric_limits<double>::quiet_NaN(), "340282346638528859811704183484516925440.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(sefra::Shader::toGlsl(c.value), c.text) << c.value;
  // Integers take another route and get no decimal point.
  EXPECT_EQ(sefra::Shader::toGlsl(-42), "-42");
}
