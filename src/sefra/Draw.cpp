/*
 * Wraps fixed-function OpenGL in small functions for colour, transforms, blending, quads, display
 * lists and read-back. They keep no state of their own: everything they set stays in the context
 * current on the calling thread, which must exist before any call, and lasts until something
 * changes it. Callers therefore set up state and projection first and draw afterwards.
 */
#include "sefra/Draw.h"

#include <GL/glew.h>

#include "sefra/TextureConstants.h"

namespace sefra {

// The constants are compared with the GL headers at compile time, so code can use them without
// including those headers and a wrong value stops the build.
static_assert(kTextureRectangle == GL_TEXTURE_RECTANGLE_ARB && kFilterNearest == GL_NEAREST &&
              kFilterLinear == GL_LINEAR && kWrapClampToEdge == GL_CLAMP_TO_EDGE);
static_assert(kInternalR16 == GL_R16 && kInternalRgb16 == GL_RGB16 && kInternalRgba16 == GL_RGBA16 &&
              kInternalRgb16Float == GL_RGB16F_ARB && kInternalRgba16Float == GL_RGBA16F_ARB);
static_assert(kFormatRgb == GL_RGB && kFormatRgba == GL_RGBA && kTypeUnsignedByte == GL_UNSIGNED_BYTE &&
              kTypeUnsignedShort == GL_UNSIGNED_SHORT && kTypeHalfFloat == GL_HALF_FLOAT);

namespace draw {

void color(float red, float green, float blue) { glColor3f(red, green, blue); }
void color(float red, float green, float blue, float alpha) { glColor4f(red, green, blue, alpha); }
void color(double red, double green, double blue) { glColor3d(red, green, blue); }
void color(double red, double green, double blue, double alpha) { glColor4d(red, green, blue, alpha); }
void color(const float rgba[4]) { glColor4fv(rgba); }
void colorBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) { glColor4ub(red, green, blue, alpha); }
void currentColor(float rgba[4]) { glGetFloatv(GL_CURRENT_COLOR, rgba); }

// Each save needs one restoreAttributes; the attribute stack is of limited depth, and the mask
// selects which groups of state are restored.
void saveAttributes(uint32_t mask) { glPushAttrib(mask); }
void restoreAttributes() { glPopAttrib(); }

void translate(float x, float y) { glTranslatef(x, y, 0.0f); }
void translate(double x, double y) { glTranslated(x, y, 0.0); }
// Turns about the z axis. With the y axis pointing down, as setWindowProjection sets it, positive
// angles appear clockwise.
void rotate(float degrees) { glRotatef(degrees, 0.0f, 0.0f, 1.0f); }
void scale(double x, double y) { glScaled(x, y, 1.0); }

void enableBlending() { glEnable(GL_BLEND); }
void disableBlending() { glDisable(GL_BLEND); }
// With a source alpha of 0.25 the result is a quarter of the new colour plus three quarters of
// what was there.
void blendByAlpha() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

void enableAlphaBlending() {
  enableBlending();
  blendByAlpha();
}

void enableScissor() { glEnable(GL_SCISSOR_TEST); }
void disableScissor() { glDisable(GL_SCISSOR_TEST); }
// The box is in window pixels counted from the lower left corner and ignores the matrices, unlike
// vertices under setWindowProjection, whose y counts from the top.
void scissor(int32_t x, int32_t y, int32_t width, int32_t height) { glScissor(x, y, width, height); }

// An enabled scissor box limits the cleared area, and the clear colour stays set for later clears.
void clear(float red, float green, float blue, float alpha) {
  glClearColor(red, green, blue, alpha);
  glClear(GL_COLOR_BUFFER_BIT);
}

void quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
}

void quad(double x0, double y0, double x1, double y1) {
  glBegin(GL_QUADS);
  glVertex2d(x0, y0);
  glVertex2d(x1, y0);
  glVertex2d(x1, y1);
  glVertex2d(x0, y1);
  glEnd();
}

// Covers the same area as quad but lists the corners in the opposite direction, which swaps front
// and back face. With face culling off, as setFixedState leaves it, both are drawn.
void quadReversed(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x0, y1);
  glVertex2i(x1, y1);
  glVertex2i(x1, y0);
  glEnd();
}

void quadReversed(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x0, y1);
  glVertex2f(x1, y1);
  glVertex2f(x1, y0);
  glEnd();
}

// Vertices between beginQuads and endQuads are taken in groups of four, and an incomplete last
// group is not drawn. Most other GL calls are errors until endQuads.
void beginQuads() { glBegin(GL_QUADS); }
void vertex(int32_t x, int32_t y) { glVertex2i(x, y); }
void endQuads() { glEnd(); }

void texturedQuad(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sLeft, int32_t sRight, int32_t tTop,
                  int32_t tBottom) {
  glBegin(GL_QUADS);
  texturedQuadCorners(left, right, top, bottom, sLeft, sRight, tTop, tBottom);
  glEnd();
}

// Emits corners only, so it must run between beginQuads and endQuads; several quads can then share
// one pair. Each texture coordinate comes before its vertex because glVertex takes the coordinate
// current at that moment. Whole numbers suit rectangle textures, which are addressed in texels.
void texturedQuadCorners(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sLeft, int32_t sRight,
                         int32_t tTop, int32_t tBottom) {
  glTexCoord2i(sRight, tTop);
  glVertex2i(right, top);
  glTexCoord2i(sLeft, tTop);
  glVertex2i(left, top);
  glTexCoord2i(sLeft, tBottom);
  glVertex2i(left, bottom);
  glTexCoord2i(sRight, tBottom);
  glVertex2i(right, bottom);
}

// Fractional coordinates also suit 2D textures, where 0 to 1 spans the whole image.
void sampledQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double s0, double t0, double s1, double t1) {
  glBegin(GL_QUADS);
  glTexCoord2d(s0, t0);
  glVertex2i(x0, y0);
  glTexCoord2d(s1, t0);
  glVertex2i(x1, y0);
  glTexCoord2d(s1, t1);
  glVertex2i(x1, y1);
  glTexCoord2d(s0, t1);
  glVertex2i(x0, y1);
  glEnd();
}

void rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { glRecti(x0, y0, x1, y1); }

void outline(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  glBegin(GL_LINE_STRIP);
  glVertex2i(left, top);
  glVertex2i(left, bottom);
  glVertex2i(right, bottom);
  glVertex2i(right, top);
  // A line strip does not close itself, so the first corner is repeated to draw the top edge.
  glVertex2i(left, top);
  glEnd();
}

void line(double x0, double y0, double x1, double y1) {
  glBegin(GL_LINES);
  glVertex2d(x0, y0);
  glVertex2d(x1, y1);
  glEnd();
}

void lineWidth(float width) { glLineWidth(width); }

void disableTexturing() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_RECTANGLE_ARB);
}

// The texture's colour replaces the current one, so an earlier color call no longer tints it.
void replaceColorByTexture() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); }

// Changes the texture bound to GL_TEXTURE_2D, not a global setting. The default minifying filter
// needs mipmaps, without which a texture with a single level would count as incomplete.
void filterTexture2DLinearly() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

int32_t maxRectangleTextureSize() {
  // A failed query leaves the variable untouched, so the result is then 0.
  GLint limit = 0;
  glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &limit);
  return limit;
}

uint32_t beginRecording() {
  const GLuint recording = glGenLists(1);
  // GL_COMPILE stores the commands without running them, so nothing is drawn until replay.
  // endRecording must close the list before another one is begun.
  glNewList(recording, GL_COMPILE);
  return recording;
}

void endRecording() { glEndList(); }
void deleteRecording(uint32_t recording) { glDeleteLists(recording, 1); }

void replay(const uint32_t* recordings, size_t count) {
  // The lists run in array order, and state that one of them changes carries over to the next.
  glCallLists(static_cast<GLsizei>(count), GL_UNSIGNED_INT, recordings);
}

// Reads from the lower left corner of the bound framebuffer. Rows are padded to the pack
// alignment, 4 by default: 5 pixels of 8-bit RGB take 15 bytes but occupy 16. With a pixel pack
// buffer bound, destination is an offset into that buffer.
void readColorAttachment(int32_t width, int32_t height, uint32_t format, uint32_t type, void* destination) {
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glReadPixels(0, 0, width, height, format, type, destination);
}

// Copies one channel of level 0 of the texture bound to target. plane indexes the table directly,
// so it must be 0, 1 or 2.
void readTexturePlane(uint32_t target, int32_t plane, uint32_t type, void* destination) {
  static constexpr GLenum kPlanes[3] = {GL_RED, GL_GREEN, GL_BLUE};
  glGetTexImage(target, 0, kPlanes[plane], type, destination);
}

// Blocks until the GPU has completed all earlier commands, so it is costly inside a drawing loop.
void finish() { glFinish(); }

void setFixedState() {
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  for (GLenum capability : {GL_MULTISAMPLE, GL_ALPHA_TEST, GL_BLEND, GL_DITHER, GL_FOG, GL_LIGHTING, GL_INDEX_LOGIC_OP,
                            GL_STENCIL_TEST, GL_TEXTURE_1D}) {
    glDisable(capability);
  }
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_RECTANGLE);
  // Nothing here may leave an error for the first real GL check to find.
  while (glGetError() != GL_NO_ERROR) {
  }
}

void resetModelView() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Maps one unit to one pixel with the origin at the top left: for 1920 by 1080, (0, 0) is the top
// left corner and (1920, 1080) the bottom right. The projection matrix stays selected, so call
// resetModelView before translate, rotate or scale, or they would alter the projection.
void setWindowProjection(int32_t width, int32_t height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
}

}  // namespace draw

}  // namespace sefra
