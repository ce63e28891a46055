/*
 * Tests WebSocketClient against an EchoServer running on the local machine. The client's opened,
 * message and lost callbacks run on the transport's own thread. EventLog stores them as strings
 * under a mutex, and the test thread waits on a condition variable until enough have come or
 * kPatience ends. As the expectations show, the messages sent double as commands to the server:
 * echo, split, close or big replies. The server's record of received messages and requested paths
 * is checked next to the log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/EchoServer.h"
#include "transport/WebSocketClient.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::EchoServer;

// Long enough for a loaded machine; a passing test waits far less.
constexpr auto kPatience = 10s;

// What the transport reported, in order, from its thread.
class EventLog {
 public:
  LinkEvents events() {
    // Each callback captures this, so the log must outlive any thread that can still report
    // events.
    return {
        .opened = [this] { add("opened"); },
        .message = [this](std::string_view message) { add("message " + std::string(message)); },
        .lost = [this](std::string_view why) { add("lost " + std::string(why)); },
    };
  }
  // Waits until `count` events arrived; returns them all.
  std::vector<std::string> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // On timeout the current events are returned anyway. A short vector then fails the caller's
    // equality check, so the test does not hang.
    changed_.wait_for(lock, kPatience, [&] { return events_.size() >= count; });
    return events_;
  }
  std::vector<std::string> now() {
    const std::scoped_lock lock(mutex_);
    return events_;
  }

 private:
  void add(std::string event) {
    {
      const std::scoped_lock lock(mutex_);
      events_.push_back(std::move(event));
    }
    // Notifies after the lock is released, so woken waiters need not block again on the mutex.
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

ServerUrl urlOf(const std::string& text) {
  // value() throws for a refused address, which fails the test.
  return parseServerUrl(text).value();
}

TEST(WebSocketClient, SendsInOrderAndHandsOverWholeMessagesOnThePlayPath) {
  EchoServer server;
  ASSERT_GT(server.port(), 0);
  EventLog log;
  WebSocketClient client(urlOf(server.url()));
  client.start(log.events());
  ASSERT_EQ(log.waitFor(1), std::vector<std::string>{"opened"});
  client.send("hello 1 abc");
  client.send("split 123456789");
  client.send("ping");
  const std::vector<std::string> events = log.waitFor(4);
  // The "split" reply comes back as the single whole message 123456789, so the client must join a
  // message's frames before reporting it.
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "message hello 1 abc", "message 123456789",
                                              "message ping"}));
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/play"});
}

TEST(WebSocketClient, MessagesFromManyThreadsAllArriveEachThreadsInItsOrder) {
  EchoServer server;
  EventLog log;
  WebSocketClient client(urlOf(server.url()));
  client.start(log.events());
  ASSERT_EQ(log.waitFor(1).size(), 1U);
  constexpr std::size_t kThreads = 4;
  constexpr int kEach = 50;
  // Four threads each send 50 messages. Order across threads is free, but each thread's own
  // messages must arrive in sequence.
  std::vector<std::thread> senders;
  senders.reserve(kThreads);
  for (std::size_t t = 0; t < kThreads; ++t) {
    senders.emplace_back([&client, t] {
      for (int i = 0; i < kEach; ++i) {
        client.send("t" + std::to_string(t) + " " + std::to_string(i));
      }
    });
  }
  for (std::thread& sender : senders) {
    sender.join();
  }
  // Waits for all 200 before reading the record, so the check does not race the transport.
  ASSERT_TRUE(server.waitForReceived(kThreads * kEach, kPatience));
  std::vector<int> next(kThreads, 0);
  for (const std::string& message : server.received()) {
    // The thread index is the second character; this works only because there are fewer than ten
    // threads.
    const auto thread = static_cast<std::size_t>(message[1] - '0');
    EXPECT_EQ(message, "t" + std::to_string(thread) + " " + std::to_string(next[thread]));
    ++next[thread];
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
}

TEST(WebSocketClient, ReportsTheServersCloseAndConnectsAgainWhenAsked) {
  EchoServer server;
  EventLog log;
  WebSocketClient client(urlOf(server.url()));
  client.start(log.events());
  ASSERT_EQ(log.waitFor(1).size(), 1U);
  // The expected report shows "close" makes the server end the link with code 1008 and reason
  // "bye".
  client.send("close");
  std::vector<std::string> events = log.waitFor(2);
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[1], "lost the server closed the connection (1008): bye");
  // Nothing goes out while no connection is open.
  client.send("lost in between");
  client.reconnect();
  events = log.waitFor(3);
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[2], "opened");
  client.send("again");
  EXPECT_EQ(log.waitFor(4).back(), "message again");
  EXPECT_EQ(server.received(), (std::vector<std::string>{"close", "again"}));
  EXPECT_EQ(server.paths().size(), 2U);
}

TEST(WebSocketClient, AMessageFarLargerThanTheProtocolsEndsTheLink) {
  EchoServer server;
  EventLog log;
  WebSocketClient client(urlOf(server.url()));
  client.start(log.events());
  ASSERT_EQ(log.waitFor(1).size(), 1U);
  // 128 bytes fit the limit. A 5000-byte reply is over 4096, so the client ends the link instead
  // of delivering it.
  client.send("big 128");
  client.send("big 5000");
  const std::vector<std::string> events = log.waitFor(3);
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[1], "message " + std::string(128, 'x'));
  EXPECT_EQ(events[2], "lost the server sent a message over 4096 bytes");
}

TEST(WebSocketClient, NoServerThereIsALostLinkNamingTheCause) {
  int freePort = 0;
  {
    // Takes the port of a server already destroyed. The test expects nothing to listen there, so
    // "lost" comes without an "opened" first.
    const EchoServer gone;
    freePort = gone.port();
  }
  EventLog log;
  WebSocketClient client(urlOf("ws://127.0.0.1:" + std::to_string(freePort)));
  client.start(log.events());
  const std::vector<std::string> events = log.waitFor(1);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_TRUE(events[0].starts_with("lost cannot connect")) << events[0];
}

TEST(WebSocketClient, AServerWithoutTheGamesSubprotocolIsNotALink) {
  // This server offers only "chat". The handshake is then reported as a failed connect, never as
  // opened.
  EchoServer server("chat");
  EventLog log;
  WebSocketClient client(urlOf(server.url()));
  client.start(log.events());
  const std::vector<std::string> events = log.waitFor(1);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_TRUE(events[0].starts_with("lost cannot connect")) << events[0];
}

TEST(WebSocketClient, StoppingClosesTheConnectionAtOnceAndReportsNothingAfter) {
  EchoServer server;
  EventLog log;
  auto client = std::make_unique<WebSocketClient>(urlOf(server.url()));
  client->start(log.events());
  ASSERT_EQ(log.waitFor(1).size(), 1U);
  const auto start = std::chrono::steady_clock::now();
  client->stop();
  // stop must return within two seconds. Afterwards a send reaches nothing, and destroying the
  // client adds no events to the log.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  client->send("after the end");
  client.reset();
  EXPECT_EQ(log.now(), std::vector<std::string>{"opened"});
  EXPECT_TRUE(server.received().empty());
}

TEST(WebSocketClient, WhatWasSentBeforeStoppingStillReachesTheServer) {
  EchoServer server;
  EventLog log;
  WebSocketClient client(urlOf(server.url()));
  client.start(log.events());
  ASSERT_EQ(log.waitFor(1).size(), 1U);
  std::vector<std::string> sent;
  for (int i = 0; i < 20; ++i) {
    sent.push_back("end " + std::to_string(i));
    client.send(sent.back());
  }
  // stop still delivers the 20 messages already sent, in order, before closing.
  client.stop();
  ASSERT_TRUE(server.waitForReceived(sent.size(), kPatience));
  EXPECT_EQ(server.received(), sent);
}

}  // namespace
}  // namespace duomaze
