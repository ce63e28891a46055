// The room's clock: passes closing at their deadlines, the pauses and the countdowns, the end
// of a room nobody joined or a seat left. advance walks from one timed event to the next in
// the order they fell due, so that a late timer gives the same room as a punctual one.
#include <algorithm>

#include "net/Room.h"

namespace duomaze {

using namespace room_timing;

namespace {

// Returns the set time when only one is set, the sooner of the two when both are, and nullopt when
// neither is.
std::optional<ServerTime> earlier(std::optional<ServerTime> a, std::optional<ServerTime> b) {
  if (!a) {
    return b;
  }
  if (!b) {
    return a;
  }
  return std::min(*a, *b);
}

}  // namespace

// Deadlines are spaced by interval_ from the pass the clock was last based at. For example, base
// pass 10 at time T with a 100 ms interval puts pass 13 at T + 300 ms. Resuming resets both base
// fields, so passes closed before a pause do not shift later deadlines.
ServerTime Room::deadlineOf(int pass) const {
  return clockBase_ + interval_ * (pass - clockBasePass_);
}

std::optional<ServerTime> Room::nextDeadline() const {
  // When lastClosed_ is the largest int, no further pass number fits, so there is no deadline.
  if (clockStopped_ || lastClosed_ == 2147483647) {
    return std::nullopt;
  }
  return deadlineOf(lastClosed_ + 1);
}

// Only a seat that still has a connection and has not ended can fall silent. The result is the
// earliest moment one of them reaches kSilence without a word, or nullopt when no seat qualifies.
std::optional<ServerTime> Room::firstSilence() const {
  std::optional<ServerTime> first;
  for (const Seat& seat : seats_) {
    if (seat.connection && !seat.end) {
      first = earlier(first, seat.lastHeard + kSilence);
    }
  }
  return first;
}

std::optional<Room::Hold> Room::holdAt(ServerTime t) const {
  // Seat 1 is checked before seat 2, so when both would hold the room the reason names seat 1. A
  // seat whose end is set never holds the room.
  for (int number = 1; number <= 2; ++number) {
    const Seat& seat = seatOf(number);
    if (seat.end) {
      continue;
    }
    const std::string who = "waiting for player " + std::to_string(number) + ": ";
    if (!seat.connection) {
      return Hold{number, who + "link lost"};
    }
    if (t - seat.lastHeard >= kSilence) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(t - seat.lastHeard).count();
      return Hold{number, who + "no answer for " + std::to_string(seconds) + " s"};
    }
    // A seat more than kMostPassesBehind closed passes behind its last hash holds the room, but
    // this check is skipped while the clock is stopped.
    const int behind = lastClosed_ - seat.lastHashPass;
    if (!clockStopped_ && behind > kMostPassesBehind) {
      return Hold{number, who + std::to_string(behind) + " passes behind"};
    }
  }
  return std::nullopt;
}

// Replays every event between cursor_ and now in the order the events fall due. cursor_ moves to
// each event's time before acting, so holds, passes and resumes get the time they were due at, not
// the time advance was called.
void Room::advance(ServerTime now) {
  while (phase_ != Phase::Ended) {
    if (phase_ == Phase::Waiting) {
      // A waiting room ends once kUnjoinedLife has passed since creation. The cursor is set to
      // that moment rather than to now.
      if (created_ + kUnjoinedLife <= now) {
        cursor_ = created_ + kUnjoinedLife;
        expired_ = true;
        finish("room " + displayRoomCode(setup_.code) + " has expired", "expired", 0, 1);
      }
      break;
    }
    if (phase_ == Phase::Lobby) {
      for (int number = 1; number <= 2; ++number) {
        const Seat& seat = seatOf(number);
        // In the lobby, the first seat in seat order that has been disconnected for kLongestPause
        // ends the room.
        if (!seat.connection && seat.goneSince + kLongestPause <= now) {
          cursor_ = seat.goneSince + kLongestPause;
          finishStopped("player " + std::to_string(number) + " left");
          break;
        }
      }
      break;
    }
    if (phase_ == Phase::Running) {
      // A hold is checked at cursor_ first, so a seat that fell silent earlier pauses the room
      // before any later deadline closes a pass.
      if (const std::optional<Hold> why = holdAt(cursor_)) {
        hold(*why, cursor_);
        continue;
      }
      const std::optional<ServerTime> deadline = nextDeadline();
      const std::optional<ServerTime> silence = firstSilence();
      const std::optional<ServerTime> next = earlier(deadline, silence);
      // Nothing is due by now. The loop stops, and cursor_ catches up to now below.
      if (!next || *next > now) {
        break;
      }
      // Taking the max keeps cursor_ from moving back when the event found is already behind it.
      cursor_ = std::max(cursor_, *next);
      // When a silence falls at or before the deadline, the pass stays open. The loop comes round,
      // and holdAt finds the silence at cursor_ and pauses first. For example, a deadline at 500
      // ms and a silence at 480 ms pause the room with the pass still open.
      if (deadline && *next == *deadline && !(silence && *silence <= *deadline)) {
        closePass();
      }
      continue;
    }
    if (phase_ == Phase::Held) {
      // In a hold, a countdown starts once no reason remains at cursor_. While a reason remains,
      // the room either ends or refreshes its pause text.
      const std::optional<Hold> why = holdAt(cursor_);
      if (!why) {
        beginCountdown(cursor_);
        continue;
      }
      // The limit counts from the start of the hold, not from when the current reason began.
      const ServerTime endAt = heldSince_ + kLongestPause;
      if (endAt <= now) {
        cursor_ = endAt;
        finishStopped("player " + std::to_string(why->seat) + " left");
        break;
      }
      // This uses now rather than cursor_, so the silence seconds in the text match the time of
      // the call.
      resendPauseText(now);
      break;
    }
    // Counting down to the resume.
    if (const std::optional<Hold> why = holdAt(cursor_)) {
      // A new reason to hold during the countdown cancels it and pauses the room again.
      hold(*why, cursor_);
      continue;
    }
    const std::optional<ServerTime> silence = firstSilence();
    // With no silence pending, value_or makes next the resume time itself.
    const ServerTime next = std::min(resumeAt_, silence.value_or(resumeAt_));
    if (next > now) {
      break;
    }
    cursor_ = std::max(cursor_, next);
    // Resuming rebases the clock: pass lastClosed_ + 1 falls due one interval after resumeAt_.
    // This keeps the pause from leaving a burst of overdue passes.
    if (next == resumeAt_ && !(silence && *silence <= resumeAt_)) {
      clockBasePass_ = lastClosed_ + 1;
      clockBase_ = resumeAt_ + interval_;
      phase_ = Phase::Running;
      note("resumed at pass " + std::to_string(clockBasePass_));
    }
  }
  // After the loop, the cursor is at least now, so the next call starts from here.
  cursor_ = std::max(cursor_, now);
}

// Wakes no later than the moment the hold would end the room. It also aims at the next change of
// pause text, but never sooner than kPauseResend after the last send, as resendPauseText requires.
std::optional<ServerTime> Room::heldWake() const {
  std::optional<ServerTime> wake = heldSince_ + kLongestPause;
  // The text names the seconds of silence: it changes at each whole second, and when another
  // seat falls silent.
  std::optional<ServerTime> change;
  for (const Seat& seat : seats_) {
    if (!seat.connection || seat.end) {
      continue;
    }
    const auto silent = cursor_ - seat.lastHeard;
    if (silent >= kSilence) {
      // A seat already silent changes the text at the next whole second strictly after its current
      // silence. Adding one nanosecond before ceil turns 7.0 s into 8 s, and 7.3 s also gives 8 s.
      change = earlier(change, seat.lastHeard + std::chrono::ceil<std::chrono::seconds>(
                                                    silent + std::chrono::nanoseconds(1)));
    } else {
      change = earlier(change, seat.lastHeard + kSilence);
    }
  }
  // A reason whose text differs from the one last sent wants a change at once.
  if (const std::optional<Hold> why = holdAt(cursor_); why && why->text != pauseText_) {
    change = cursor_;
  }
  if (change) {
    wake = earlier(wake, std::max(*change, pauseSentAt_ + kPauseResend));
  }
  return wake;
}

// Tells the caller when advance next has timed work, by phase. nullopt means no timed event is
// pending.
std::optional<ServerTime> Room::nextWake() const {
  switch (phase_) {
    case Phase::Waiting:
      return created_ + kUnjoinedLife;
    case Phase::Lobby: {
      std::optional<ServerTime> wake;
      for (const Seat& seat : seats_) {
        if (!seat.connection) {
          wake = earlier(wake, seat.goneSince + kLongestPause);
        }
      }
      return wake;
    }
    case Phase::Running:
      return earlier(nextDeadline(), firstSilence());
    case Phase::Held:
      return heldWake();
    case Phase::Countdown:
      return earlier(resumeAt_, firstSilence());
    case Phase::Ended:
      return std::nullopt;
  }
  // Reached only if phase_ holds a value outside the listed enumerators.
  return std::nullopt;
}

// Closes the next pass with at most kMaxKeysPerPass waiting presses, oldest first. Any more stay
// in waiting_ for later passes.
void Room::closePass() {
  const int pass = lastClosed_ + 1;
  std::string message = "pass " + std::to_string(pass);
  std::string logged;
  for (std::size_t i = 0; i < kMaxKeysPerPass && !waiting_.empty(); ++i) {
    message += ' ';
    message += waiting_.front();
    logged += std::to_string(pass) + " " + waiting_.front() + "\n";
    // try_emplace gives each new key string the index keyNames_.size(), and keyNames_ grows only
    // for a new string. So keyNames_[index] is always the string that filed_ refers to.
    const auto [known, added] =
        keyIndex_.try_emplace(waiting_.front(), static_cast<std::uint16_t>(keyNames_.size()));
    if (added) {
      keyNames_.push_back(waiting_.front());
    }
    filed_.push_back(FiledKey{pass, known->second});
    waiting_.pop_front();
    ++out_.pressesFiled;
  }
  // lastClosed_ moves only after the presses are filed. The seats get "pass N" followed by the
  // filed keys.
  lastClosed_ = pass;
  ++out_.passesClosed;
  sendToSeats(message);
  // The key log is flushed after every pass, even one with no presses.
  if (keyLog_) {
    if (!logged.empty()) {
      keyLog_->write(logged);
    }
    keyLog_->flush();
  }
}

// Hold timing and the resend gap both count from t.
void Room::hold(const Hold& why, ServerTime t) {
  phase_ = Phase::Held;
  heldSince_ = t;
  pauseText_ = why.text;
  pauseSentAt_ = t;
  sendToSeats("pause " + pauseText_);
  note("paused at pass " + std::to_string(lastClosed_) + ": " + pauseText_);
}

void Room::resendPauseText(ServerTime now) {
  const std::optional<Hold> why = holdAt(now);
  // The text is resent only when the reason's text changed and at least kPauseResend has passed
  // since the last send.
  if (why && why->text != pauseText_ && pauseSentAt_ + kPauseResend <= now) {
    pauseText_ = why->text;
    pauseSentAt_ = now;
    sendToSeats("pause " + pauseText_);
  }
}

void Room::beginCountdown(ServerTime t) {
  phase_ = Phase::Countdown;
  resumeAt_ = t + kCountdown;
  // The resume message carries the countdown in milliseconds.
  sendToSeats("resume " + std::to_string(std::chrono::milliseconds(kCountdown).count()));
}

}  // namespace duomaze
