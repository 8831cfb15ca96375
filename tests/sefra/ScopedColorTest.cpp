/*
 * Checks that a scoped_color reads the current GL colour when it is built and puts it back when
 * its block ends, although the colour changed in between.
 */
#include <GL/glew.h>

#include "GlTest.h"
#include "sefra/ScopedColor.h"

namespace {

using ScopedColorTest = GlTest;

TEST_F(ScopedColorTest, SavesTheCurrentColourAndRestoresIt) {
  glColor4f(0.25f, 0.5f, 0.75f, 0.4f);
  {
    sefra::scoped_color saved;
    EXPECT_FLOAT_EQ(saved.mColor[0], 0.25f);
    EXPECT_FLOAT_EQ(saved.mColor[3], 0.4f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  }
  float color[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_FLOAT_EQ(color[0], 0.25f);
  EXPECT_FLOAT_EQ(color[1], 0.5f);
  EXPECT_FLOAT_EQ(color[2], 0.75f);
  EXPECT_FLOAT_EQ(color[3], 0.4f);
}

}  // namespace
