/*
 * Runs a WebSocket load test: a Runner drives libwebsockets on a libev loop and opens rooms at a
 * set rate, each room as two Link connections whose Bot decides what to send. A 10 ms timer calls
 * tick, which opens due rooms, renews rooms past their life, lets the bots press and ping, and
 * prints reports. After the set duration, tick tells seat 1 of every room to leave. Connection
 * events come through callback, which finds the Link from the connection's opaque pointer.
 * Outgoing messages queue on the Link and go out one per writable callback. run loops until tick
 * sets done_, then reports the totals and returns the exit status.
 */
#include "LoadRun.h"

#include <arpa/inet.h>
#include <ev.h>
#include <libwebsockets.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "Bot.h"

namespace duomaze::load {

namespace {

using namespace std::chrono_literals;

constexpr const char* kSubprotocol = "duomaze.1";
constexpr const char* kPath = "/play";
// How often the bots are looked at for their presses and pings.
constexpr auto kTick = 10ms;
// After the leaves, how long the closes may take.
constexpr auto kLeaveGrace = 3s;
// Opening stops waiting for rooms that have not started this long after the last was opened.
constexpr auto kStartGrace = 30s;
// 127.1.0.1: the first source address of a room.
constexpr std::uint32_t kFirstSource = 0x7F010001U;

// One connection: a seat of a room.
struct Link {
  Link(int roomIn, int seat, std::uint32_t seed) : room(roomIn), bot(seat, seed) {}
  int room;
  Bot bot;
  // This is null until libwebsockets fills it through pwsi in connect, and it is set back to null
  // when the connection fails or closes; flush sends nothing while it is null.
  lws* wsi = nullptr;
  bool open = false;
  bool closed = false;
  bool failed = false;
  // Seat 1 was told to leave: the room's end that follows is no fault.
  bool leaving = false;
  // The time seat 1 was asked to connect; renew measures the room's life from it.
  LoadTime opened{};
  std::string incoming;
  std::deque<std::string> outgoing;
  // Keeps the source address text alive, because the pointer handed to libwebsockets as iface
  // points into it.
  std::string source;
};

// The runner's timer, with the way back to it.
struct Tick {
  lws_sorted_usec_list_t sul;
  class Runner* runner;
};

// Room counts and summed bot counts over all rooms, retired rooms included, for the report lines.
struct Totals {
  int opened = 0;
  int started = 0;
  int endedByServer = 0;
  int failed = 0;
  BotCounts counts;
};

class Runner {
 public:
  // The Host and Origin headers of the native client: a server that takes pages only from its
  // own origin takes these.
  explicit Runner(const LoadSettings& settings)
      : settings_(settings),
        hostHeader_((settings.host.find(':') != std::string::npos ? "[" + settings.host + "]"
                                                                  : settings.host) +
                    ":" + std::to_string(settings.port)),
        origin_((settings.tls ? "https://" : "http://") + hostHeader_) {}
  // The Runner is neither copied nor moved, because the timer and the library context both hold
  // its address.
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  Runner(Runner&&) = delete;
  Runner& operator=(Runner&&) = delete;
  // The timer is cancelled first; then the context, which runs on loop_, is destroyed before the
  // loop.
  ~Runner() {
    lws_sul_cancel(&tick_.sul);
    if (context_ != nullptr) {
      lws_context_destroy(context_);
    }
    if (loop_ != nullptr) {
      ev_loop_destroy(loop_);
    }
  }

  int run(std::ostream& report);

 private:
  static int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                      std::size_t length);
  static void ticked(lws_sorted_usec_list_t* sul);
  int event(lws* wsi, lws_callback_reasons reason, Link& link, void* in, std::size_t length);
  void connect(Link& link);
  void flush(Link& link, std::vector<std::string>& out);
  void tick();
  void renew(LoadTime now, std::vector<std::string>& out);
  [[nodiscard]] Totals totals() const;
  void progress(std::ostream& report, const char* what) const;

  const LoadSettings& settings_;
  const std::string hostHeader_;
  const std::string origin_;
  struct ev_loop* loop_ = nullptr;
  lws_context* context_ = nullptr;
  std::array<lws_protocols, 2> protocols_{};
  // Carries this pointer, so ticked can find the runner from the timer that fired.
  Tick tick_{{}, this};
  std::ostream* report_ = nullptr;
  bool ramped_ = false;
  LoadTime nextReport_{};
  // What rooms that were replaced by new ones did.
  BotCounts retired_;
  int roomsRetired_ = 0;
  // Two per room, seat 1 then seat 2; never moved once made.
  std::deque<Link> links_;
  LoadTime began_{};
  LoadTime allOpened_{};
  LoadTime leaving_{};
  bool left_ = false;
  bool done_ = false;
};

// The context's user pointer is the Runner, set through info.user in run.
Runner* runnerOf(lws* wsi) {
  return static_cast<Runner*>(lws_context_user(lws_get_context(wsi)));
}

int Runner::callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in,
                     std::size_t length) {
  // Callbacks that belong to no connection, or to one without a Link, are ignored.
  if (wsi == nullptr) {
    return 0;
  }
  auto* link = static_cast<Link*>(lws_get_opaque_user_data(wsi));
  if (link == nullptr) {
    return 0;
  }
  return runnerOf(wsi)->event(wsi, reason, *link, in, length);
}

int Runner::event(lws* wsi, lws_callback_reasons reason, Link& link, void* in, std::size_t length) {
  std::vector<std::string> out;
  const LoadTime now = LoadClock::now();
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED: {
      link.open = true;
      // Seat 2 connects only after seat 1 has its code, so the code is already there at index
      // room*2; for example, room 3's seat 2 reads it from links_[6].
      const std::string code = link.bot.seat() == 2
                                   ? links_.at(static_cast<std::size_t>(link.room) * 2).bot.code()
                                   : std::string();
      out = link.bot.greet(code);
      flush(link, out);
      return 0;
    }
    case LWS_CALLBACK_CLIENT_RECEIVE: {
      link.incoming.append(static_cast<const char*>(in), length);
      if (lws_is_final_fragment(wsi) == 0) {
        return 0;
      }
      // Recording whether seat 1 had a code before this message means seat 2 is connected only
      // once, on the message that seats seat 1.
      const bool wasSeated = !link.bot.code().empty();
      link.bot.received(link.incoming, now, out);
      link.incoming.clear();
      flush(link, out);
      // Seat 1 has its room: seat 2 may come.
      if (link.bot.seat() == 1 && !wasSeated && !link.bot.code().empty()) {
        connect(links_.at(static_cast<std::size_t>(link.room) * 2 + 1));
      }
      return 0;
    }
    case LWS_CALLBACK_CLIENT_WRITEABLE: {
      if (link.outgoing.empty()) {
        return 0;
      }
      const std::string text = std::move(link.outgoing.front());
      link.outgoing.pop_front();
      // lws_write needs LWS_PRE spare bytes in front of the payload, so the text is copied in
      // after them.
      std::array<unsigned char, LWS_PRE + 256> frame{};
      std::copy(text.begin(), text.end(), frame.begin() + LWS_PRE);
      if (lws_write(wsi, frame.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT) <
          static_cast<int>(text.size())) {
        // Returning -1 after a short write makes libwebsockets close the connection.
        return -1;
      }
      if (!link.outgoing.empty()) {
        lws_callback_on_writable(wsi);
      }
      return 0;
    }
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      // A connection that never opened counts as failed and closed, so neither the end of the run
      // nor the room's renewal waits for it.
      link.failed = true;
      link.closed = true;
      link.wsi = nullptr;
      return 0;
    case LWS_CALLBACK_CLIENT_CLOSED:
      link.closed = true;
      link.open = false;
      link.wsi = nullptr;
      return 0;
    default:
      return 0;
  }
}

// Moves the messages onto the link's queue and asks for a writable callback, where they are
// written one at a time.
void Runner::flush(Link& link, std::vector<std::string>& out) {
  if (out.empty() || link.wsi == nullptr || !link.open) {
    return;
  }
  for (std::string& message : out) {
    link.outgoing.push_back(std::move(message));
  }
  out.clear();
  lws_callback_on_writable(link.wsi);
}

void Runner::connect(Link& link) {
  lws_client_connect_info info{};
  info.context = context_;
  info.address = settings_.host.c_str();
  info.port = settings_.port;
  // With TLS, the client accepts a self-signed certificate and skips the host name check.
  info.ssl_connection = settings_.tls ? LCCSCF_USE_SSL | LCCSCF_ALLOW_SELFSIGNED |
                                            LCCSCF_SKIP_SERVER_CERT_HOSTNAME_CHECK
                                      : 0;
  info.path = kPath;
  info.host = hostHeader_.c_str();
  info.origin = origin_.c_str();
  info.protocol = kSubprotocol;
  info.local_protocol_name = kSubprotocol;
  info.ietf_version_or_minus_one = -1;
  info.opaque_user_data = &link;
  if (settings_.spreadSources) {
    std::array<char, INET_ADDRSTRLEN> text{};
    const std::uint32_t source = htonl(kFirstSource + static_cast<std::uint32_t>(link.room));
    inet_ntop(AF_INET, &source, text.data(), text.size());
    link.source = text.data();
    info.iface = link.source.c_str();
  }
  info.pwsi = &link.wsi;
  // A connection that cannot be started counts as failed and closed, as a connection error would.
  if (lws_client_connect_via_info(&info) == nullptr) {
    link.failed = true;
    link.closed = true;
  }
}

void Runner::ticked(lws_sorted_usec_list_t* sul) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the timer is the first member
  lws_container_of(sul, Tick, sul)->runner->tick();
}

void Runner::tick() {
  const LoadTime now = LoadClock::now();
  const auto sinceBegin = std::chrono::duration<double>(now - began_).count();
  // Rooms come due at roomsPerSecond from the start, with one due at once. At 50 a second, 0.5 s
  // in gives 26 rooms, capped at settings_.rooms.
  const auto due =
      std::min<std::size_t>(static_cast<std::size_t>(settings_.rooms),
                            static_cast<std::size_t>(sinceBegin * settings_.roomsPerSecond) + 1);
  for (std::size_t room = links_.size() / 2; room < due; ++room) {
    // The seeds are room*2+1 and room*2+2, so 1 and 2 for room 0. A deque keeps earlier Links in
    // place as it grows, so the addresses handed to libwebsockets stay valid.
    links_.emplace_back(static_cast<int>(room), 1, static_cast<std::uint32_t>(room * 2 + 1));
    links_.emplace_back(static_cast<int>(room), 2, static_cast<std::uint32_t>(room * 2 + 2));
    links_.at(room * 2).opened = now;
    // Only seat 1 connects here; seat 2 follows once seat 1 has its room code.
    connect(links_.at(room * 2));
    if (links_.size() / 2 == static_cast<std::size_t>(settings_.rooms)) {
      allOpened_ = now;
    }
  }
  std::vector<std::string> out;
  if (settings_.roomLife.count() > 0 && !left_) {
    // Renewal needs a room life above zero, and it stops once the final leave has begun.
    renew(now, out);
  }
  for (Link& link : links_) {
    if (link.open) {
      link.bot.tick(now, out);
      flush(link, out);
    }
  }
  const bool allOpen = links_.size() / 2 == static_cast<std::size_t>(settings_.rooms);
  // The ramp report comes once: when every room has opened, and either all rooms have started or
  // the start grace has passed since the last room opened.
  if (!ramped_ && allOpen &&
      (totals().started == settings_.rooms || now >= allOpened_ + kStartGrace)) {
    ramped_ = true;
    progress(*report_, "ramped");
  }
  if (settings_.reportEvery.count() > 0 && now >= nextReport_) {
    // Advancing from the last due time rather than from now keeps the reports on a fixed schedule.
    nextReport_ += settings_.reportEvery;
    progress(*report_, "progress");
  }
  // The duration counts from the last room's opening. After it, seat 1 of every room still going
  // and not already leaving is told to leave.
  if (allOpen && !left_ && now >= allOpened_ + settings_.duration) {
    left_ = true;
    leaving_ = now;
    for (Link& link : links_) {
      if (link.open && link.bot.seat() == 1 && link.bot.ended().empty() && !link.leaving) {
        link.leaving = true;
        out.push_back(Bot::leave());
        flush(link, out);
      }
    }
  }
  const bool allClosed =
      std::all_of(links_.begin(), links_.end(), [](const Link& link) { return link.closed; });
  // Returning without rescheduling stops the timer, and done_ ends the loop in run.
  if (left_ && (allClosed || now >= leaving_ + kLeaveGrace)) {
    done_ = true;
    return;
  }
  lws_sul_schedule(context_, 0, &tick_.sul, &Runner::ticked,
                   std::chrono::duration_cast<std::chrono::microseconds>(kTick).count());
}

// Rooms past their life leave; a room whose two connections have closed after that is replaced
// by a new one in its place.
void Runner::renew(LoadTime now, std::vector<std::string>& out) {
  for (std::size_t room = 0; room * 2 + 1 < links_.size(); ++room) {
    Link& one = links_.at(room * 2);
    Link& two = links_.at(room * 2 + 1);
    // A started room past its life has seat 1 leave. Its replacement waits for a later tick, once
    // the connections have closed.
    if (!one.leaving && one.open && one.bot.started() && now >= one.opened + settings_.roomLife) {
      one.leaving = true;
      out.push_back(Bot::leave());
      flush(one, out);
      continue;
    }
    // Seat 2 counts as gone when it has closed or was never connected, for example when its
    // connect failed or never happened.
    const bool gone = one.closed && (two.closed || two.wsi == nullptr);
    if (!one.leaving || !gone || two.wsi != nullptr) {
      continue;
    }
    for (const Link* link : {&one, &two}) {
      retired_.passes += link->bot.counts().passes;
      retired_.presses += link->bot.counts().presses;
      retired_.hashes += link->bot.counts().hashes;
      retired_.pauses += link->bot.counts().pauses;
    }
    ++roomsRetired_;
    // The seeds change with each generation: room 3 after its second retirement gets 7 + 2*7919 =
    // 15845 for seat 1 and 15846 for seat 2.
    const auto seed = static_cast<std::uint32_t>(room * 2 + 1) +
                      static_cast<std::uint32_t>(roomsRetired_) * 7919U;
    // The Links are replaced in their own slots, keeping room r at indexes 2r and 2r+1 of the
    // deque.
    one = Link(static_cast<int>(room), 1, seed);
    two = Link(static_cast<int>(room), 2, seed + 1);
    one.opened = now;
    connect(one);
  }
}

Totals Runner::totals() const {
  Totals totals;
  totals.opened = static_cast<int>(links_.size() / 2);
  for (std::size_t room = 0; room * 2 + 1 < links_.size(); ++room) {
    const Link& one = links_.at(room * 2);
    const Link& two = links_.at(room * 2 + 1);
    // A room counts as started only when both of its seats have received start.
    totals.started += one.bot.started() && two.bot.started() ? 1 : 0;
    // A room counts as ended by the server when either seat has end words while seat 1 was never
    // told to leave.
    totals.endedByServer +=
        !one.leaving && (!one.bot.ended().empty() || !two.bot.ended().empty()) ? 1 : 0;
    totals.failed += one.failed || two.failed ? 1 : 0;
  }
  totals.counts = retired_;
  for (const Link& link : links_) {
    totals.counts.passes += link.bot.counts().passes;
    totals.counts.presses += link.bot.counts().presses;
    totals.counts.hashes += link.bot.counts().hashes;
    totals.counts.pauses += link.bot.counts().pauses;
  }
  return totals;
}

void Runner::progress(std::ostream& report, const char* what) const {
  const Totals now = totals();
  report << what << " seconds=" << std::chrono::duration<double>(LoadClock::now() - began_).count()
         << " rooms_opened=" << now.opened << " rooms_started=" << now.started
         << " rooms_ended_by_server=" << now.endedByServer << " rooms_failed=" << now.failed
         << " passes_received=" << now.counts.passes << " presses_sent=" << now.counts.presses
         << " hashes_sent=" << now.counts.hashes << " pauses=" << now.counts.pauses << std::endl;
}

int Runner::run(std::ostream& report) {
  // Two descriptors a room: as many as the system lets this process have.
  rlimit files{};
  // Raises the soft descriptor limit to the hard one; if this fails, the limit stays as it was.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  lws_set_log_level(0, nullptr);
  protocols_[0] = {kSubprotocol, &Runner::callback, 0, 0, 0, nullptr, 0};
  protocols_[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
  // On libev's loop (epoll), as the server: poll() would cost more with every connection.
  loop_ = ev_loop_new(EVFLAG_AUTO);
  std::array<void*, 1> foreignLoops{loop_};
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = protocols_.data();
  // runnerOf finds the Runner again through this pointer.
  info.user = this;
  info.options =
      LWS_SERVER_OPTION_LIBEV | (settings_.tls ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0);
  info.foreign_loops = foreignLoops.data();
  context_ = lws_create_context(&info);
  if (context_ == nullptr) {
    report << "error=cannot start the WebSocket library" << std::endl;
    return 1;
  }
  report_ = &report;
  began_ = LoadClock::now();
  nextReport_ = began_ + settings_.reportEvery;
  // The first tick opens the first room and arms the timer that keeps the run going.
  tick();
  while (!done_) {
    ev_run(loop_, EVRUN_ONCE);
  }
  progress(report, "done");
  const Totals last = totals();
  report << "rooms_ended_before_leave=" << last.endedByServer << " rooms_renewed=" << roomsRetired_
         << std::endl;
  for (const Link& link : links_) {
    // Only the first room that ended with words other than the expected answer to seat 1's leave
    // is printed, as a sample.
    if (!link.bot.ended().empty() && link.bot.ended() != "over player 1 left") {
      report << "ended room=" << link.room << " seat=" << link.bot.seat() << " " << link.bot.ended()
             << std::endl;
      break;
    }
  }
  // Exit status 0 means every room started, none failed and none was ended by the server.
  return last.started == settings_.rooms && last.failed == 0 && last.endedByServer == 0 ? 0 : 1;
}

}  // namespace

int runLoad(const LoadSettings& settings, std::ostream& report) {
  Runner runner(settings);
  return runner.run(report);
}

}  // namespace duomaze::load
