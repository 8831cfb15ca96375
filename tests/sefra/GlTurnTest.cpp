#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GlTest.h"
#include "platform/gui/GlContext.h"
#include "sefra/GlTurn.h"

namespace {

bool heldOnOtherThread() {
  bool held = true;
  std::thread([&] { held = sefra::GlTurn::isHeld(); }).join();
  return held;
}

}  // namespace

TEST(GlTurn, HolderTakesItAgainAndAPauseLendsEveryLevel) {
  EXPECT_FALSE(sefra::GlTurn::isHeld());
  {
    // A pause without the turn gives nothing and takes nothing back.
    sefra::GlTurn::Pause nothing;
  }
  EXPECT_FALSE(sefra::GlTurn::isHeld());
  {
    sefra::GlTurn outer;
    {
      sefra::GlTurn inner;
      EXPECT_TRUE(sefra::GlTurn::isHeld());
      EXPECT_FALSE(heldOnOtherThread());
      {
        sefra::GlTurn::Pause pause;
        EXPECT_FALSE(sefra::GlTurn::isHeld());
        bool taken = false;
        std::thread([&] {
          sefra::GlTurn turn;
          taken = sefra::GlTurn::isHeld();
        }).join();
        EXPECT_TRUE(taken);
      }
      EXPECT_TRUE(sefra::GlTurn::isHeld());
    }
    // The inner level is given back; the outer one still holds.
    EXPECT_TRUE(sefra::GlTurn::isHeld());
  }
  EXPECT_FALSE(sefra::GlTurn::isHeld());
}

TEST(GlTurn, OneThreadAtATimeAndAGreedyOneCannotStarveAnother) {
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::atomic<bool> waiterServed{false};
  auto work = [&] {
    if (inside.fetch_add(1) != 0) overlap = true;
    inside.fetch_sub(1);
  };
  std::thread greedy([&] {
    while (!waiterServed) {
      sefra::GlTurn turn;
      work();
    }
  });
  std::thread waiter([&] {
    sefra::GlTurn turn;
    work();
    waiterServed = true;
  });
  waiter.join();
  greedy.join();
  // The waiter is served although the greedy thread asks again at once.
  EXPECT_FALSE(overlap);
}

// Mesa's software rasteriser crashed when one thread uploaded a texture in
// its shared context while another drew many textures in its own: the
// uploader walks the drawer's pending commands. Taking turns keeps them
// apart; without the turns this loop crashed or hung inside the driver within
// seconds.
TEST_F(GlTest, UploadsOnASharedContextWhileTheMainContextDraws) {
  const sefra::ContextKey key = 0x2000;
  ASSERT_FALSE(mContexts->requestContext(key).isError);
  constexpr int kTextures = 200;
  std::vector<GLuint> textures(kTextures);
  std::vector<uint16_t> texels(16 * 16 * 3, 30000);
  glGenTextures(kTextures, textures.data());
  for (GLuint texture : textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 16, 16, 0, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> uploads{0};
  std::string workerError;
  std::thread worker([&] {
    {
      sefra::GlTurn turn;
      workerError = mContexts->useContext(key).message;
    }
    if (!workerError.empty()) return;
    constexpr int kSide = 512;
    std::vector<uint16_t> frame(kSide * kSide * 3, 1000);
    GLuint target = 0;
    {
      sefra::GlTurn turn;
      glGenTextures(1, &target);
      glBindTexture(GL_TEXTURE_2D, target);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_SHORT, nullptr);
    }
    while (!stop) {
      sefra::GlTurn turn;
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_SHORT, frame.data());
      glFinish();
      ++uploads;
    }
    sefra::GlTurn turn;
    glDeleteTextures(1, &target);
    Platform::releaseCurrentGlContext();
  });
  glEnable(GL_TEXTURE_2D);
  for (int frame = 0; frame < 300 || uploads < 50; ++frame) {
    sefra::GlTurn turn;
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kTextures; ++i) {
      glBindTexture(GL_TEXTURE_2D, textures[i]);
      const float x = -1.0f + 0.005f * float(i);
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex2f(x, -1);
      glTexCoord2f(1, 0);
      glVertex2f(x + 0.5f, -1);
      glTexCoord2f(1, 1);
      glVertex2f(x + 0.5f, 1);
      glTexCoord2f(0, 1);
      glVertex2f(x, 1);
      glEnd();
    }
    glFlush();
    if (!workerError.empty()) break;
  }
  stop = true;
  worker.join();
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(kTextures, textures.data());
  EXPECT_EQ(workerError, "");
  EXPECT_FALSE(mContexts->releaseContext(key).isError);
}
