#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameObserver.h"
#include "host/Host.h"
#include "net/OnlineClient.h"
#include "net/TraceDigest.h"
#include "record/KeyScript.h"
#include "screen/Services.h"

namespace duomaze {

// The host an online game runs on: the real one (a window, the headless host) with the
// online session around it. Local presses go to the server, never into the keyboard buffer;
// the delay spends no time, because the server's pass clock paces the game; seat 2's speed
// prompt shows the lines seat 1 typed. Everything else is the inner host's.
class OnlineHost final : public Host {
 public:
  // seatOne: this end created the room and types the speed.
  OnlineHost(Host& inner, OnlineClient& client, bool seatOne);
  ~OnlineHost() override;
  OnlineHost(const OnlineHost&) = delete;
  OnlineHost& operator=(const OnlineHost&) = delete;

  void writeConsole(std::string_view cp437) override { inner_.writeConsole(cp437); }
  std::optional<std::string> readConsoleLine() override;
  void waitForAnyKey() override { inner_.waitForAnyKey(); }
  [[nodiscard]] bool consoleRedirected() const override { return inner_.consoleRedirected(); }
  void writeErrorStream(std::string_view utf8) override { inner_.writeErrorStream(utf8); }
  void showGraphics(const IndexedFrame& frame) override { inner_.showGraphics(frame); }
  void showStartupConsole() override { inner_.showStartupConsole(); }
  void pumpEvents(KeySink& keys) override;
  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override;
  void showStatus(std::string_view utf8) override;
  void keepClosingScreen() override { inner_.keepClosingScreen(); }
  [[nodiscard]] bool hasEventWait() const override { return inner_.hasEventWait(); }
  void waitForEvents(std::chrono::steady_clock::time_point deadline, KeySink& keys) override;
  void wakeUp() override { inner_.wakeUp(); }

  // While the game waits for the server: the window presents and takes its events (presses
  // go to the server; `keyboard`, the game's buffer, tells which still wait there), the link is
  // kept alive and the status line follows the room. Ends the run (CloseRequested) when the
  // room ended.
  void keepAlive(const RoomStatus& status, const KeySink& keyboard);
  // The presses the server filed for `pass`, waiting for them as keepAlive does meanwhile. A
  // host with events sleeps on them until a message arrives; any other waits on the client
  // a display frame at a time and looks at its events in between.
  [[nodiscard]] std::vector<FiledPress> awaitPass(int pass, const KeySink& keyboard);
  [[noreturn]] void roomEnded(const RoomStatus& status);

  [[nodiscard]] OnlineClient& client() { return client_; }
  // The lines the prompt took, typed here (seat 1) or shown as seat 1 typed them (seat 2), in
  // code page 437: what a recording's speed line holds on either seat.
  [[nodiscard]] const std::vector<std::string>& typedLines() const { return typedLines_; }

 private:
  // Presses go to the server. A press waits from its sending until the game took it from its
  // buffer, as at one keyboard, so that a held key repeats once a pass at most.
  class SendingSink final : public KeySink {
   public:
    SendingSink(OnlineClient& client, const KeySink& keyboard)
        : client_(client), keyboard_(keyboard) {}
    void keyPressed(std::string_view keyString) override {
      keyPressedBy(keyString, kKeyboardPress);
    }
    void keyPressedBy(std::string_view keyString, PressSource source) override {
      client_.press(keyString, source);
    }
    [[nodiscard]] bool waiting(PressSource source) const override {
      return client_.pressWaiting(source) || keyboard_.waiting(source);
    }

   private:
    OnlineClient& client_;
    const KeySink& keyboard_;
  };
  // Presses while seat 2 watches seat 1 type go nowhere.
  class NoSink final : public KeySink {
   public:
    void keyPressed(std::string_view /*keyString*/) override {}
  };

  Host& inner_;
  OnlineClient& client_;
  bool seatOne_;
  NoSink nowhere_;
  std::string status_;
  std::vector<std::string> typedLines_;
  // The words CloseRequested carries; it outlives the run.
  std::string endedWhy_;
};

// What a status line says about the room: why it waits or stands still; empty while the game
// runs.
[[nodiscard]] std::string roomStatusLine(const RoomStatus& status);

// The room ended because a player left for good (`over player N left`): the game ends, but
// nothing failed at this end.
[[nodiscard]] bool partnerLeft(std::string_view roomEnd);

// Watches the game on an OnlineHost and ties it to the room: ready after the first level is
// drawn, the server's presses for each pass into the keyboard buffer as the pass starts (the
// hook a key script uses), the state hash after each pass, the outcome and the trace's digest
// at the end. It goes after the trace writer in an ObserverGroup, so that the digest covers
// the trace's last record.
class OnlineObserver final : public GameObserver {
 public:
  OnlineObserver(OnlineHost& host, Services& services, const TraceDigest& trace);

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override;
  void stateAfterPass(const GameState& state, const MazeGrid& grid) override;
  void gameEnded(Outcome outcome) override;
  void runtimeErrorRaised(int code) override;
  // Stopped from outside before the game ended by itself: this player leaves the room, so that
  // the other one is told at once instead of waiting for a lost link.
  void runStopped(std::string_view why) override;

  // Every press the server filed, by pass: the key script this game played.
  [[nodiscard]] const std::vector<ScriptedKey>& receivedKeys() const { return received_; }
  [[nodiscard]] int passesPlayed() const { return passesPlayed_; }

 private:
  OnlineHost& host_;
  OnlineClient& client_;
  Services& services_;
  const TraceDigest& trace_;
  std::string levelFile_;
  int levelsStarted_ = 0;
  int passesPlayed_ = 0;
  bool endSaid_ = false;
  std::vector<ScriptedKey> received_;
};

}  // namespace duomaze
