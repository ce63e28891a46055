#include "WebSocketServer.h"

#include <ev.h>
#include <libwebsockets.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "MessageAssembler.h"
#include "RoomDeadlines.h"
#include "StatusReport.h"
#include "fileio/SystemReason.h"
#include "net/ForwardedFor.h"
#include "net/HeaderList.h"
#include "net/Lobby.h"
#include "net/Protocol.h"

namespace duomaze {

namespace {

// A client that reads nothing while passes keep coming is dropped before its queue costs
// memory: this many unsent messages are well over a minute of passes at the fastest clock.
constexpr std::size_t kMaxQueuedMessages = 8192;
// How long a closing connection may take to receive what was sent to it before.
constexpr int kCloseGraceSeconds = 5;
// How long the last messages of a stopping server may take to go out.
constexpr std::chrono::seconds kStopGrace{1};

constexpr const char* kHttpProtocol = "http";
// The descriptors the server watches besides its sockets: the end signals and the rooms' timer.
constexpr const char* kEventProtocol = "duomaze-events";
// A lobby that keeps asking for deadlines already past cannot hold the loop for long.
constexpr int kMaxRoomsDuePerWakeup = 10000;
// Origin, Host and Sec-WebSocket-Protocol headers longer than this are taken as none.
constexpr int kLongestHeader = 255;
// X-Forwarded-For is read whole, as far as the library keeps it, so that one too long is
// told from none.
constexpr int kLongestForwardedHeader = 8192;

// The types the page needs that libwebsockets does not know, or names otherwise: browsers
// compile WebAssembly as it streams in only when it comes as application/wasm.
constexpr lws_protocol_vhost_options kAnyType{nullptr, nullptr, "*", "application/octet-stream"};
constexpr lws_protocol_vhost_options kModuleType{&kAnyType, nullptr, ".mjs", "text/javascript"};
constexpr lws_protocol_vhost_options kScriptType{&kModuleType, nullptr, ".js", "text/javascript"};
constexpr lws_protocol_vhost_options kWasmType{&kScriptType, nullptr, ".wasm", "application/wasm"};

std::chrono::microseconds microsecondsUntil(ServerTime when, ServerTime now) {
  if (when <= now) {
    return std::chrono::microseconds(0);
  }
  return std::chrono::ceil<std::chrono::microseconds>(when - now);
}

constexpr std::string_view kStatusPath = "/status";
constexpr std::string_view kMetricsPath = "/metrics";
// Room for the head of an answer of the operator's pages.
constexpr std::size_t kHeadBytes = 512;

// Whom a request comes from: its peer, and the client a trusted proxy named.
struct Requester {
  std::string peer;
  ClientAddress client;

  // For the log: the client, the proxy it came through, and why a trusted proxy counts as the
  // client itself.
  [[nodiscard]] std::string shown() const {
    std::string text = client.address.empty() ? "an unknown address" : client.address;
    if (client.address != peer) {
      text += " via " + peer;
    }
    if (!client.problem.empty()) {
      text += " (a trusted proxy that sent " + client.problem + ")";
    }
    return text;
  }
};

// Whether a Sec-WebSocket-Protocol value offers the games' subprotocol among its list.
bool offersGames(std::string_view offered) {
  const std::vector<std::string_view> names = headerListItems(offered);
  return std::find(names.begin(), names.end(), kWebSocketSubprotocol) != names.end();
}

}  // namespace

struct WebSocketServer::State {
  struct Connection {
    explicit Connection(std::size_t messageBytes) : incoming(messageBytes) {}
    lws* wsi = nullptr;
    MessageAssembler incoming;
    std::deque<std::string> outgoing;
    bool closing = false;
    // The status of the close that follows the queue: a policy violation for a connection
    // that broke the protocol, a normal close after `over` or `refused`.
    lws_close_status closeStatus = LWS_CLOSE_STATUS_NORMAL;
    // What the close frame says why, for whoever reads it.
    std::string closeReason;
    // When the peer last answered a ping (or opened): the library's idle time runs from then.
    ServerTime lastPong{};
  };

  struct Wakeup {
    lws_sorted_usec_list_t sul;
  };

  State(WebSocketServerSettings settingsIn, Lobby& lobbyIn, ServerLog logIn)
      : settings(std::move(settingsIn)), lobby(lobbyIn), log(std::move(logIn)) {
    const ServerLimits& limits = lobby.limits();
    idlePolicy.secs_since_valid_ping = static_cast<std::uint16_t>(limits.pingAfter.count());
    idlePolicy.secs_since_valid_hangup = static_cast<std::uint16_t>(limits.dropAfter.count());
  }

  ~State() {
    lws_sul_cancel(&wakeup.sul);
    if (context != nullptr) {
      lws_context_destroy(context);
    }
    if (loop != nullptr) {
      ev_loop_destroy(loop);
    }
    if (signals >= 0) {
      ::close(signals);
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  State(State&&) = delete;
  State& operator=(State&&) = delete;

  static State& of(lws* wsi) {
    return *static_cast<State*>(lws_context_user(lws_get_context(wsi)));
  }

  // What the lobby asked for and what it has to say, after each thing it was told.
  void afterLobby() {
    for (ServerAction& action : lobby.takeActions()) {
      carryOut(action);
    }
    for (const std::string& line : lobby.takeLogLines()) {
      log(line);
    }
  }

  void carryOut(ServerAction& action) {
    switch (action.kind) {
      case ServerAction::Kind::Send:
        send(action.connection, std::move(action.text));
        break;
      case ServerAction::Kind::Close:
        close(action.connection,
              action.breach ? LWS_CLOSE_STATUS_POLICY_VIOLATION : LWS_CLOSE_STATUS_NORMAL,
              std::move(action.text));
        break;
      case ServerAction::Kind::Schedule:
        schedule(action.room, action.when);
        break;
      case ServerAction::Kind::Cancel:
        cancel(action.room);
        break;
    }
  }

  void send(ConnectionId id, std::string text) {
    const auto found = connections.find(id);
    if (found == connections.end() || found->second.closing) {
      return;
    }
    Connection& connection = found->second;
    connection.outgoing.push_back(std::move(text));
    if (connection.outgoing.size() > kMaxQueuedMessages) {
      // It reads nothing: its socket will not drain, so it goes without a goodbye.
      connection.outgoing.clear();
      connection.closing = true;
      lws_set_timeout(connection.wsi, PENDING_TIMEOUT_CLOSE_SEND, LWS_TO_KILL_ASYNC);
      return;
    }
    lws_callback_on_writable(connection.wsi);
  }

  void close(ConnectionId id, lws_close_status status, std::string reason = {}) {
    const auto found = connections.find(id);
    if (found == connections.end() || found->second.closing) {
      return;
    }
    Connection& connection = found->second;
    connection.closing = true;
    connection.closeStatus = status;
    // A close frame holds at most 123 bytes of reason.
    reason.resize(std::min<std::size_t>(reason.size(), 123));
    connection.closeReason = std::move(reason);
    lws_set_timeout(connection.wsi, PENDING_TIMEOUT_CLOSE_SEND, kCloseGraceSeconds);
    lws_callback_on_writable(connection.wsi);
  }

  void schedule(const std::string& room, ServerTime when) { deadlines.set(room, when); }

  void cancel(const std::string& room) { deadlines.cancel(room); }

  // Every room whose deadline has come, earliest first, all told the same time.
  void roomsDue() {
    const ServerTime now = ServerClock::now();
    for (int count = 0; count < kMaxRoomsDuePerWakeup && !lobbyStopped; ++count) {
      const std::optional<ServerTime> deadline = deadlines.earliest();
      const std::optional<std::string> room = deadlines.takeDue(now);
      if (!room || !deadline) {
        break;
      }
      lobby.roomDue(*room, now);
      afterLobby();
      lateness.record(ServerClock::now() - *deadline);
    }
    deadlines.acknowledge();
  }

  static void wokenUp(lws_sorted_usec_list_t* /*sul*/) {}

  // Plain HTTP: what no file mount serves, and the check of every WebSocket upgrade before the
  // library picks its subprotocol. No WebSocket opens here.
  int httpEvent(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length) {
    switch (reason) {
      case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        return 1;
      case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
        return confirmUpgrade(wsi, in != nullptr ? static_cast<const char*>(in) : "");
      case LWS_CALLBACK_HTTP: {
        const std::string asked = header(wsi, WSI_TOKEN_GET_URI);
        if (asked == kStatusPath || asked == kMetricsPath) {
          return operatorPage(wsi, asked);
        }
        return refuseRequest(wsi, "a request for " + shownPath(asked), HTTP_STATUS_NOT_FOUND,
                             "duomaze-server: games are played over a WebSocket at /play "
                             "(subprotocol duomaze.1); this server was started without --web, so "
                             "it serves no page.");
      }
      default:
        return lws_callback_http_dummy(wsi, reason, user, in, length);
    }
  }

  // An upgrade that would not reach the lobby is answered in HTTP, with a line in the log,
  // rather than dropped without a word by the library.
  int confirmUpgrade(lws* wsi, std::string_view upgrade) {
    const std::string path = header(wsi, WSI_TOKEN_GET_URI);
    const std::string what = "a WebSocket at " + shownPath(path);
    if (upgrade != "websocket") {
      return refuseUpgrade(wsi, "an upgrade to " + shownPath(upgrade), HTTP_STATUS_BAD_REQUEST,
                           "duomaze-server: only WebSocket upgrades, at /play");
    }
    if (path != kWebSocketPath) {
      return refuseUpgrade(wsi, what, HTTP_STATUS_NOT_FOUND,
                           "duomaze-server: games are played over a WebSocket at /play");
    }
    if (!offersGames(header(wsi, WSI_TOKEN_PROTOCOL))) {
      return refuseUpgrade(wsi, what + " without the subprotocol duomaze.1",
                           HTTP_STATUS_BAD_REQUEST,
                           "duomaze-server: the WebSocket's subprotocol must be duomaze.1");
    }
    if (lobbyStopped) {
      return refuseUpgrade(wsi, what + " while stopping", HTTP_STATUS_SERVICE_UNAVAILABLE,
                           "duomaze-server: the server is stopping");
    }
    return 0;
  }

  // Answers a request with `status` and a short text, and logs one line; what the library
  // wants returned from its HTTP callback.
  int refuseRequest(lws* wsi, const std::string& what, http_status status, const char* body) {
    if (answerRefusal(wsi, what, status, body) != 0) {
      return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
  }

  // The same for an upgrade: the library hangs up once the answer is out.
  int refuseUpgrade(lws* wsi, const std::string& what, http_status status, const char* body) {
    return answerRefusal(wsi, what, status, body) != 0 ? -1 : 1;
  }

  int answerRefusal(lws* wsi, const std::string& what, http_status status, const char* body) {
    log("refused " + what + " from " + requester(wsi).shown() + ": " +
        std::to_string(static_cast<int>(status)));
    return lws_return_http_status(wsi, status, body);
  }

  // A path for the log: short, printable.
  static std::string shownPath(std::string_view path) {
    std::string text(path.substr(0, 64));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
    return text.empty() ? "\"\"" : text;
  }

  // The connection's own peer, and the client behind it when the peer is a trusted proxy.
  Requester requester(lws* wsi) const {
    std::array<char, 64> peer{};
    const char* address = lws_get_peer_simple(wsi, peer.data(), peer.size());
    Requester who{address != nullptr ? address : "", {}};
    const std::vector<AddressRange>& trusted = lobby.limits().trustedProxies;
    who.client =
        trusted.empty()
            ? ClientAddress{who.peer, {}}
            : clientAddress(who.peer,
                            header(wsi, WSI_TOKEN_X_FORWARDED_FOR, kLongestForwardedHeader),
                            trusted);
    return who;
  }

  // /status or /metrics, for the peers allowed; 403 for the others.
  int operatorPage(lws* wsi, std::string_view path) {
    // The connection's own peer, never a client named in X-Forwarded-For: that header is only
    // as good as the proxy that wrote it, and a proxy in front passes on whatever the client
    // put there, so believing it would open these pages to anyone who writes "127.0.0.1".
    std::array<char, 64> peer{};
    const char* address = lws_get_peer_simple(wsi, peer.data(), peer.size());
    if (!mayReadStatus(address != nullptr ? address : "", settings.statusFrom)) {
      return refuseRequest(wsi, std::string(path), HTTP_STATUS_FORBIDDEN,
                           "duomaze-server: this page is for the operator's addresses "
                           "(--status-from)");
    }
    ServerFigures figures{
        lobby.statistics(), connections.size(),
        std::chrono::duration_cast<std::chrono::seconds>(ServerClock::now() - started), lateness};
    const bool status = path == kStatusPath;
    const std::string body = status ? statusJson(figures) : metricsText(figures);
    const char* type = status ? "application/json" : "text/plain; version=0.0.4; charset=utf-8";
    // The head and the body go out as one write, as lws_return_http_status sends its own.
    std::vector<unsigned char> answer(LWS_PRE + kHeadBytes + body.size());
    unsigned char* const start = answer.data() + LWS_PRE;
    unsigned char* position = start;
    unsigned char* const headEnd = start + kHeadBytes;
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, type, body.size(), &position, headEnd) !=
            0 ||
        lws_add_http_header_by_token(
            wsi, WSI_TOKEN_HTTP_CACHE_CONTROL,
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the library's bytes
            reinterpret_cast<const unsigned char*>("no-store"), 8, &position, headEnd) != 0 ||
        lws_finalize_http_header(wsi, &position, headEnd) != 0) {
      return -1;
    }
    position = std::copy(body.begin(), body.end(), position);
    const auto size = static_cast<std::size_t>(position - start);
    if (lws_write(wsi, start, size, LWS_WRITE_HTTP_HEADERS) < static_cast<int>(size)) {
      return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
  }

  static int httpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                          std::size_t length) {
    if (wsi == nullptr) {
      return lws_callback_http_dummy(wsi, reason, user, in, length);
    }
    return of(wsi).httpEvent(wsi, reason, user, in, length);
  }

  int webSocketEvent(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                     std::size_t length) {
    auto* id = static_cast<ConnectionId*>(user);
    switch (reason) {
      case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
        std::array<char, 32> path{};
        const int pathLength =
            lws_hdr_copy(wsi, path.data(), static_cast<int>(path.size()), WSI_TOKEN_GET_URI);
        const bool atPlay = pathLength > 0 && std::string_view(path.data()) == kWebSocketPath;
        return atPlay && !lobbyStopped ? 0 : 1;
      }
      case LWS_CALLBACK_ESTABLISHED: {
        if (lobbyStopped) {
          return -1;
        }
        *id = ++lastConnection;
        const Requester who = requester(wsi);
        log("connection " + std::to_string(*id) + " from " + who.shown());
        Connection& connection =
            connections.try_emplace(*id, lobby.limits().messageBytes).first->second;
        connection.wsi = wsi;
        connection.lastPong = ServerClock::now();
        const std::string origin = header(wsi, WSI_TOKEN_ORIGIN);
        if (!origin.empty() && !originAllowed(origin, header(wsi, WSI_TOKEN_HOST))) {
          // The lobby never hears of it: a page of another site cannot open games here.
          const std::string why = "pages of " + origin + " may not play on this server";
          log("connection " + std::to_string(*id) + " refused: " + why);
          send(*id, "refused " + why);
          close(*id, LWS_CLOSE_STATUS_NORMAL);
          return 0;
        }
        lws_set_timer_usecs(
            wsi, std::chrono::duration_cast<std::chrono::microseconds>(lobby.limits().helloWithin)
                     .count());
        lobby.opened(*id, who.client.address, ServerClock::now());
        afterLobby();
        return 0;
      }
      case LWS_CALLBACK_TIMER: {
        if (*id != 0 && !lobbyStopped) {
          lobby.helloDue(*id, ServerClock::now());
          afterLobby();
        }
        return 0;
      }
      case LWS_CALLBACK_RECEIVE: {
        const auto found = connections.find(*id);
        if (found == connections.end() || found->second.closing || lobbyStopped) {
          return 0;
        }
        std::optional<IncomingMessage> message = found->second.incoming.add(
            std::string_view(static_cast<const char*>(in), length), lws_frame_is_binary(wsi) != 0,
            lws_is_final_fragment(wsi) != 0);
        if (message) {
          lobby.received(*id, message->text, message->binary, ServerClock::now());
          afterLobby();
        }
        return 0;
      }
      case LWS_CALLBACK_SERVER_WRITEABLE:
        return writeNext(wsi, *id);
      case LWS_CALLBACK_RECEIVE_PONG: {
        if (const auto found = connections.find(*id); found != connections.end()) {
          found->second.lastPong = ServerClock::now();
        }
        return 0;
      }
      case LWS_CALLBACK_CLOSED: {
        if (*id == 0) {
          return 0;
        }
        noteIdleDrop(*id);
        connections.erase(*id);
        if (!lobbyStopped) {
          lobby.closed(*id, ServerClock::now());
          afterLobby();
        }
        return 0;
      }
      default:
        return 0;
    }
  }

  // One message of the queue a time, as libwebsockets asks; then the close, if one is due.
  int writeNext(lws* wsi, ConnectionId id) {
    const auto found = connections.find(id);
    if (found == connections.end()) {
      return -1;
    }
    Connection& connection = found->second;
    if (!connection.outgoing.empty()) {
      const std::string text = std::move(connection.outgoing.front());
      connection.outgoing.pop_front();
      // One buffer for every frame: the library writes it out (or keeps what it could not)
      // before it returns.
      frame.resize(LWS_PRE + text.size());
      std::copy(text.begin(), text.end(), frame.begin() + LWS_PRE);
      const int written = lws_write(wsi, frame.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT);
      if (written < static_cast<int>(text.size())) {
        return -1;
      }
      if (!connection.outgoing.empty() || connection.closing) {
        lws_callback_on_writable(wsi);
      }
      return 0;
    }
    if (connection.closing) {
      std::string& reason = connection.closeReason;
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the library takes bytes
      lws_close_reason(wsi, connection.closeStatus, reinterpret_cast<unsigned char*>(reason.data()),
                       reason.size());
      return -1;
    }
    return 0;
  }

  // The library hangs up on a connection that answered no ping for the idle time, without a
  // word; every client answers pings, so an end that long after the last pong is that.
  void noteIdleDrop(ConnectionId id) {
    const auto found = connections.find(id);
    const std::chrono::seconds idle = lobby.limits().dropAfter;
    if (found != connections.end() && !found->second.closing && !lobbyStopped &&
        ServerClock::now() - found->second.lastPong >= idle) {
      log("connection " + std::to_string(id) + " dropped: no answer to pings for " +
          std::to_string(idle.count()) + " s");
    }
  }

  // A request header's value; empty when it has none (or one longer than `longest`).
  static std::string header(lws* wsi, lws_token_indexes token, int longest = kLongestHeader) {
    const int length = lws_hdr_total_length(wsi, token);
    if (length <= 0 || length > longest) {
      return {};
    }
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = lws_hdr_copy(wsi, value.data(), length + 1, token);
    value.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return value;
  }

  // A page may open games when it comes from this server (its origin names the host the
  // request went to, or the address the server listens on, as when a proxy stands between) or
  // from an origin the operator allowed.
  bool originAllowed(std::string_view origin, std::string_view host) const {
    const std::string_view scheme = settings.tlsCert ? "https://" : "http://";
    if (!host.empty() && origin.starts_with(scheme) && origin.substr(scheme.size()) == host) {
      return true;
    }
    if (origin == ownOrigin) {
      return true;
    }
    const std::vector<std::string>& allowed = lobby.limits().allowedOrigins;
    return std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
  }

  int descriptorEvent(lws* wsi, lws_callback_reasons reason) {
    switch (reason) {
      case LWS_CALLBACK_RAW_RX_FILE: {
        // The library watches copies of the descriptors, which share their readiness.
        const auto original = descriptorCopies.find(lws_get_socket_fd(wsi));
        if (original != descriptorCopies.end() && original->second == deadlines.descriptor()) {
          roomsDue();
          return 0;
        }
        signalfd_siginfo received{};
        if (::read(signals, &received, sizeof received) == static_cast<ssize_t>(sizeof received)) {
          stopRequested = true;
        }
        return 0;
      }
      // Nobody opens this protocol from outside.
      case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        return 1;
      case LWS_CALLBACK_ESTABLISHED:
        return -1;
      default:
        return 0;
    }
  }

  static int webSocketCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                               std::size_t length) {
    return wsi == nullptr ? 0 : of(wsi).webSocketEvent(wsi, reason, user, in, length);
  }

  static int descriptorCallback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* /*in*/,
                                std::size_t /*length*/) {
    return wsi == nullptr ? 0 : of(wsi).descriptorEvent(wsi, reason);
  }

  // Hands the library a copy of the descriptor to watch and close.
  bool watch(int descriptor) {
    const int copy = ::dup(descriptor);
    lws_sock_file_fd_type adopted{};
    adopted.filefd = copy;
    if (copy < 0 || lws_adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, adopted,
                                               kEventProtocol, nullptr) == nullptr) {
      return false;
    }
    descriptorCopies[copy] = descriptor;
    return true;
  }

  std::optional<std::uint16_t> listen(std::string* why);
  void run();

  WebSocketServerSettings settings;
  Lobby& lobby;
  ServerLog log;
  std::string webFolder;
  lws_http_mount mount{};
  // The operator's pages come before the web folder's files.
  std::array<lws_http_mount, 2> operatorMounts{};
  std::array<lws_protocols, 4> protocols{};
  struct ev_loop* loop = nullptr;
  lws_context* context = nullptr;
  lws_vhost* vhost = nullptr;
  int signals = -1;
  RoomDeadlines deadlines;
  // The library's copy of each watched descriptor, and the original.
  std::unordered_map<int, int> descriptorCopies;
  bool stopRequested = false;
  bool lobbyStopped = false;
  ConnectionId lastConnection = 0;
  std::unordered_map<ConnectionId, Connection> connections;
  Wakeup wakeup{};
  // The origin of the pages this server serves, as its address names it.
  std::string ownOrigin;
  // When the library pings a quiet connection and when it gives up on one.
  lws_retry_bo_t idlePolicy{};
  ServerTime started = ServerClock::now();
  std::vector<unsigned char> frame;
  LatenessHistogram lateness;
};

std::optional<std::uint16_t> WebSocketServer::State::listen(std::string* why) {
  const std::string where = urlAuthority(settings.listen, settings.listen.port);
  const auto failed = [&](const std::string& text) -> std::optional<std::uint16_t> {
    if (why != nullptr) {
      *why = text;
    }
    return std::nullopt;
  };

  // The end signals arrive as a descriptor the event loop watches: nothing runs inside a signal
  // handler, and a signal that comes while the loop is busy waits for it.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGTERM);
  sigaddset(&endSignals, SIGINT);
  if (sigprocmask(SIG_BLOCK, &endSignals, nullptr) != 0) {
    return failed("cannot take over SIGTERM and SIGINT: " + systemReason(errno));
  }
  signals = signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signals < 0) {
    return failed("cannot take over SIGTERM and SIGINT: " + systemReason(errno));
  }
  // A peer gone mid-write is an error return, not the end of the server.
  std::signal(SIGPIPE, SIG_IGN);

  if (const auto problem = bindProblem(settings.listen)) {
    return failed("cannot listen on " + where + ": " + *problem);
  }

  // Each connection is a descriptor, and the library sizes its table by the limit it finds:
  // the soft limit goes up to the hard one (systemd's LimitNOFILE, or ulimit -Hn).
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Its messages would not be one line per room event; what matters it reports through calls.
  lws_set_log_level(0, nullptr);

  protocols[0] = {kHttpProtocol, &State::httpCallback, 0, 0, 0, nullptr, 0};
  protocols[1] = {kWebSocketSubprotocol.data(),
                  &State::webSocketCallback,
                  sizeof(ConnectionId),
                  lobby.limits().messageBytes + 1,
                  0,
                  nullptr,
                  0};
  protocols[2] = {kEventProtocol, &State::descriptorCallback, 0, 0, 0, nullptr, 0};
  protocols[3] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};

  // The library's own wait is poll(), whose cost grows with every connection on every wakeup;
  // libev's loop waits with epoll, whose cost grows only with the connections that are ready.
  loop = ev_loop_new(EVFLAG_AUTO);
  if (loop == nullptr) {
    return failed("cannot start the event loop: " + systemReason(errno));
  }
  std::array<void*, 1> foreignLoops{loop};
  lws_context_creation_info info{};
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_LIBEV;
  info.foreign_loops = foreignLoops.data();
  if (settings.tlsCert) {
    info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
  }
  info.user = this;
  info.server_string = "duomaze-server";
  context = lws_create_context(&info);
  if (context == nullptr) {
    return failed(
        "cannot start the WebSocket library on libev (its plugin is the package "
        "libwebsockets-evlib-ev)");
  }

  info.vhost_name = "duomaze";
  info.retry_and_idle_policy = &idlePolicy;
  info.protocols = protocols.data();
  info.port = settings.listen.port;
  info.iface = settings.listen.host.c_str();
  info.options |= LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
  if (settings.listen.ipv6) {
    info.options |= LWS_SERVER_OPTION_IPV6_V6ONLY_MODIFY | LWS_SERVER_OPTION_IPV6_V6ONLY_VALUE;
  } else {
    info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
  }
  // Plain HTTP/1.1 under TLS too: the games' socket is an ordinary WebSocket upgrade.
  info.alpn = "http/1.1";
  const std::string cert = settings.tlsCert ? settings.tlsCert->string() : "";
  const std::string key = settings.tlsKey ? settings.tlsKey->string() : "";
  if (settings.tlsCert) {
    info.ssl_cert_filepath = cert.c_str();
    info.ssl_private_key_filepath = key.c_str();
  }
  if (settings.web) {
    webFolder = settings.web->string();
    mount.mountpoint = "/";
    mount.mountpoint_len = 1;
    mount.origin = webFolder.c_str();
    mount.def = "index.html";
    mount.origin_protocol = LWSMPRO_FILE;
    mount.extra_mimetypes = &kWasmType;
    const std::array<std::string_view, 2> pages{kStatusPath, kMetricsPath};
    for (std::size_t i = 0; i < pages.size(); ++i) {
      lws_http_mount& page = operatorMounts.at(i);
      page.mount_next = i + 1 < pages.size() ? &operatorMounts.at(i + 1) : &mount;
      page.mountpoint = pages.at(i).data();
      page.mountpoint_len = static_cast<unsigned char>(pages.at(i).size());
      page.origin = kHttpProtocol;
      page.origin_protocol = LWSMPRO_CALLBACK;
    }
    info.mounts = operatorMounts.data();
  }
  vhost = lws_create_vhost(context, &info);
  if (vhost == nullptr) {
    return failed("cannot listen on " + where +
                  (settings.tlsCert ? ": the TLS certificate or key was not accepted" : ""));
  }

  if (deadlines.descriptor() < 0 || !watch(deadlines.descriptor())) {
    return failed("cannot keep the rooms' time: " + systemReason(errno));
  }
  if (!watch(signals)) {
    return failed("cannot watch for SIGTERM and SIGINT");
  }
  const int port = lws_get_vhost_listen_port(vhost);
  if (port <= 0 || port > 65535) {
    return failed("cannot listen on " + where);
  }
  ownOrigin = std::string(settings.tlsCert ? "https://" : "http://") +
              urlAuthority(settings.listen, static_cast<std::uint16_t>(port));
  return static_cast<std::uint16_t>(port);
}

void WebSocketServer::State::run() {
  while (!stopRequested) {
    ev_run(loop, EVRUN_ONCE);
  }
  lobby.stop(ServerClock::now());
  afterLobby();
  lobbyStopped = true;
  // Whoever the lobby did not say goodbye to goes too.
  std::vector<ConnectionId> open;
  for (const auto& [id, connection] : connections) {
    open.push_back(id);
  }
  for (const ConnectionId id : open) {
    close(id, LWS_CLOSE_STATUS_GOINGAWAY);
  }
  const ServerTime deadline = ServerClock::now() + kStopGrace;
  while (!connections.empty() && ServerClock::now() < deadline) {
    // Wakes the loop at the deadline should nothing else happen before.
    lws_sul_schedule(
        context, 0, &wakeup.sul, &State::wokenUp,
        std::max<lws_usec_t>(1000, microsecondsUntil(deadline, ServerClock::now()).count()));
    ev_run(loop, EVRUN_ONCE);
  }
}

WebSocketServer::WebSocketServer(WebSocketServerSettings settings, Lobby& lobby, ServerLog log)
    : state_(std::make_unique<State>(std::move(settings), lobby, std::move(log))) {}

WebSocketServer::~WebSocketServer() = default;

std::optional<std::uint16_t> WebSocketServer::listen(std::string* why) {
  return state_->listen(why);
}

void WebSocketServer::run() {
  state_->run();
}

}  // namespace duomaze
