#pragma once

#include <cstddef>
#include <cstdint>

namespace sefra {

// Immediate drawing on the current context, for the GUI's widgets and the
// viewer's overlays. Each call is one small step of the fixed-function
// pipeline, in the caller's order; nothing is buffered or allocated, so the
// widgets can draw every frame through it.
namespace draw {

// The current colour. The float and double forms keep the caller's precision.
void color(float red, float green, float blue);
void color(float red, float green, float blue, float alpha);
void color(double red, double green, double blue);
void color(double red, double green, double blue, double alpha);
void color(const float rgba[4]);
void colorBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void currentColor(float rgba[4]);

// Attribute groups (the kAttrib masks of ScopedAttrib.h) saved and restored
// by hand, where a scope cannot hold them (saved in one event, restored in a
// later one).
void saveAttributes(uint32_t mask);
void restoreAttributes();

// Moves, turns (degrees about the view axis) and scales what follows.
void translate(float x, float y);
void translate(double x, double y);
void rotate(float degrees);
void scale(double x, double y);

// Blending of what follows over what is drawn, by its alpha.
void enableBlending();
void disableBlending();
void blendByAlpha();
// enableBlending() then blendByAlpha().
void enableAlphaBlending();

// The scissor box, in window pixels from the bottom left.
void enableScissor();
void disableScissor();
void scissor(int32_t x, int32_t y, int32_t width, int32_t height);

// Fills the frame buffer with one colour, outside any scissor box that is not
// enabled.
void clear(float red, float green, float blue, float alpha);

// A filled quad through (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void quad(double x0, double y0, double x1, double y1);
// The same quad the other way round: (x0, y0), (x0, y1), (x1, y1), (x1, y0).
void quadReversed(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void quadReversed(float x0, float y0, float x1, float y1);
// Quads given corner by corner (four vertices each), for many in one go; the
// colour may change between them.
void beginQuads();
void vertex(int32_t x, int32_t y);
void endQuads();
// A textured quad from its right top corner round to its right bottom one,
// each corner with its texture coordinate.
void texturedQuad(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sLeft, int32_t sRight, int32_t tTop,
                  int32_t tBottom);
// The same quad's four corners between beginQuads and endQuads, so that
// many go in one draw.
void texturedQuadCorners(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sLeft, int32_t sRight,
                         int32_t tTop, int32_t tBottom);
// A textured quad through (x0, y0), (x1, y0), (x1, y1), (x0, y1) sampling
// (s0, t0), (s1, t0), (s1, t1), (s0, t1).
void sampledQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double s0, double t0, double s1, double t1);
// A filled rectangle between two corners.
void rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A closed outline from (left, top) down, right, up and back.
void outline(int32_t left, int32_t top, int32_t right, int32_t bottom);
void line(double x0, double y0, double x1, double y1);
void lineWidth(float width);

// Texturing of what follows: both texture targets off, or the texel's colour
// replacing the current colour instead of modulating it.
void disableTexturing();
void replaceColorByTexture();
// Linear filtering of the bound 2D texture.
void filterTexture2DLinearly();
int32_t maxRectangleTextureSize();

// Recorded drawing steps replayed by one call (a glyph's quad and advance).
// beginRecording returns the recording's name; the steps between it and
// endRecording are recorded, not drawn.
uint32_t beginRecording();
void endRecording();
void deleteRecording(uint32_t recording);
void replay(const uint32_t* recordings, size_t count);

// Reads the bound frame buffer's first colour attachment into the bound pack
// buffer (destination an offset there) or into memory.
void readColorAttachment(int32_t width, int32_t height, uint32_t format, uint32_t type, void* destination);

// One colour plane (0 red, 1 green, 2 blue) of the bound texture's base
// level into memory, as elements of the type.
void readTexturePlane(uint32_t target, int32_t plane, uint32_t type, void* destination);

// Waits until every command given so far has been carried out.
void finish();

// The state a window's context starts from: no lighting, depth, culling or
// blending, 2D and rectangle texturing on; no error left pending.
void setFixedState();
// Before a window's frame: the model view matrix reset.
void resetModelView();
// After a window's resize: the viewport and a projection of window pixels,
// y growing downwards.
void setWindowProjection(int32_t width, int32_t height);

}  // namespace draw

}  // namespace sefra
