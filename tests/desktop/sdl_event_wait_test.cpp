// The window host's wait on its events, on SDL's dummy video driver: a wake-up from another
// thread ends it at once, as a message from the server does in an online game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "hosts/sdl/SdlHost.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct NoKeys final : KeySink {
  void keyPressed(std::string_view /*keyString*/) override {}
};

class SdlEventWaitTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    frame_.width = 640;
    frame_.height = 480;
    frame_.pixels.assign(std::size_t{640} * 480, 0);
    host_ = makeSdlHost();
    host_->showGraphics(frame_);
  }

  // How long a wait with the given deadline lasted.
  Clock::duration waitFor(Clock::duration limit) {
    const Clock::time_point start = Clock::now();
    host_->waitForEvents(start + limit, keys_);
    return Clock::now() - start;
  }

  IndexedFrame frame_;
  NoKeys keys_;
  std::unique_ptr<SdlHost> host_;
};

TEST_F(SdlEventWaitTest, WaitsUntilTheDeadlineWhenNothingHappens) {
  ASSERT_TRUE(host_->hasEventWait());
  EXPECT_GE(waitFor(200ms), 200ms);
}

TEST_F(SdlEventWaitTest, AWakeUpFromAnotherThreadEndsTheWaitAtOnce) {
  ASSERT_TRUE(host_->hasEventWait());
  waitFor(0ms);  // the events of the window's opening
  std::thread other([&] {
    std::this_thread::sleep_for(50ms);
    host_->wakeUp();
  });
  const Clock::duration waited = waitFor(30s);
  other.join();
  EXPECT_GE(waited, 50ms);
  EXPECT_LT(waited, 10s) << "the wait ran towards its deadline";
}

TEST_F(SdlEventWaitTest, AWakeUpBeforeTheWaitEndsTheNextOne) {
  waitFor(0ms);
  host_->wakeUp();
  EXPECT_LT(waitFor(30s), 10s);
  EXPECT_GE(waitFor(100ms), 100ms) << "the wake-up was used up";
}

}  // namespace
}  // namespace duomaze
