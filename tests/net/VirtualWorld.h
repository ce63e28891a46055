#pragma once

// Online games in one process: the lobby, two links with seeded faults, and the game threads,
// all on a virtual clock. Only one thread runs at a time: the world hands a baton to a game
// thread and takes it back when that thread waits; when every game thread waits, the world
// moves its clock to the next event (a delivery, a room's timer, the end of a wait). So
// minutes of play take a fraction of a second, and a seed replays identically.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "net/OnlineClient.h"

namespace duomaze::testing_online {

using namespace std::chrono_literals;
using VirtualTime = ClientClock::TimePoint;

class Scheduler {
 public:
  static constexpr int kWorld = -1;

  VirtualTime now = VirtualTime{} + 1000h;

  // Thrown into a waiting game thread when the world gives up on it.
  struct Aborted {};

  [[nodiscard]] int nextRunner() const { return static_cast<int>(runners_.size()); }

  // Called by game thread `runner` (which holds the baton): hands the baton back to the world
  // until the deadline has passed or the runner is woken.
  void yield(int runner, VirtualTime deadline) {
    std::unique_lock lock(mutex_);
    Runner& r = runners_.at(static_cast<std::size_t>(runner));
    r.deadline = deadline;
    r.woken = false;
    running_ = kWorld;
    baton_.notify_all();
    baton_.wait(lock, [&] { return running_ == runner; });
    if (aborting_) {
      throw Aborted{};
    }
  }
  // Like yield, but wakings before the deadline do not end it: the thread is busy.
  void sleepUntil(int runner, VirtualTime deadline) {
    while (now < deadline) {
      yield(runner, deadline);
    }
  }

  // A new game thread; it runs `body` when the world first hands it the baton.
  int spawn(std::function<void()> body) {
    const int runner = static_cast<int>(runners_.size());
    runners_.push_back(Runner{});
    threads_.emplace_back([this, runner, body = std::move(body)] {
      {
        std::unique_lock lock(mutex_);
        baton_.wait(lock, [&] { return running_ == runner; });
      }
      try {
        body();
      } catch (const Aborted&) {
        failures_.emplace_back("a game thread still waited when the world stopped");
      } catch (...) {
        failures_.emplace_back("a game thread ended by an exception");
      }
      std::unique_lock lock(mutex_);
      runners_.at(static_cast<std::size_t>(runner)).finished = true;
      running_ = kWorld;
      baton_.notify_all();
    });
    return runner;
  }

  void wake(int runner) { runners_.at(static_cast<std::size_t>(runner)).woken = true; }

  // An event of the world at a time; events at one time run in the order they were made.
  void at(VirtualTime when, std::function<void()> event) {
    events_.push(Event{std::max(when, now), nextEvent_++, std::move(event)});
  }

  [[nodiscard]] bool allFinished() const {
    for (const Runner& r : runners_) {
      if (!r.finished) {
        return false;
      }
    }
    return true;
  }

  // Runs until every game thread finished and no event is left, or the virtual time limit.
  // False when it stopped at the limit or with threads waiting for nothing.
  bool run(VirtualTime limit) {
    for (;;) {
      runRunnable();
      VirtualTime next = VirtualTime::max();
      if (!events_.empty()) {
        next = events_.top().when;
      }
      for (const Runner& r : runners_) {
        if (!r.finished) {
          next = std::min(next, r.deadline);
        }
      }
      if (next == VirtualTime::max()) {
        return allFinished();
      }
      if (next > limit) {
        return false;
      }
      now = std::max(now, next);
      while (!events_.empty() && events_.top().when <= now) {
        const std::function<void()> event = events_.top().run;
        events_.pop();
        event();
      }
    }
  }

  // Ends every game thread: one still waiting gets the baton and leaves its wait by Aborted.
  void joinAll() {
    aborting_ = true;
    for (std::size_t i = 0; i < runners_.size(); ++i) {
      std::unique_lock lock(mutex_);
      if (!runners_[i].finished) {
        running_ = static_cast<int>(i);
        baton_.notify_all();
        baton_.wait(lock, [&] { return running_ == kWorld; });
      }
    }
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

  [[nodiscard]] const std::vector<std::string>& failures() const { return failures_; }

 private:
  struct Runner {
    VirtualTime deadline = VirtualTime::min();
    bool woken = true;
    bool finished = false;
  };
  struct Event {
    VirtualTime when;
    std::uint64_t order = 0;
    std::function<void()> run;
    bool operator>(const Event& other) const {
      return when != other.when ? when > other.when : order > other.order;
    }
  };

  void runRunnable() {
    for (bool ran = true; ran;) {
      ran = false;
      for (std::size_t i = 0; i < runners_.size(); ++i) {
        Runner& r = runners_[i];
        if (!r.finished && (r.woken || r.deadline <= now)) {
          std::unique_lock lock(mutex_);
          running_ = static_cast<int>(i);
          baton_.notify_all();
          baton_.wait(lock, [&] { return running_ == kWorld; });
          ran = true;
        }
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable baton_;
  int running_ = kWorld;
  bool aborting_ = false;
  std::vector<Runner> runners_;
  std::vector<std::thread> threads_;
  std::vector<std::string> failures_;
  std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
  std::uint64_t nextEvent_ = 0;
};

// A client's clock in the world: its waits hand the baton back.
class VirtualClock final : public ClientClock {
 public:
  VirtualClock(Scheduler& scheduler, int runner) : scheduler_(scheduler), runner_(runner) {}
  TimePoint now() override { return scheduler_.now; }
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& /*wake*/,
                 TimePoint deadline) override {
    lock.unlock();
    scheduler_.yield(runner_, deadline);
    lock.lock();
  }

 private:
  Scheduler& scheduler_;
  int runner_;
};

}  // namespace duomaze::testing_online
