#pragma once

// The started app of AppFixture with the steps the tests of sign-in, channels and sending
// share: applying a background result through the tick, a connected server, message ids
// and the notice shown.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {

class RoadFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
  }

  KorvelApp& app() { return *world.app; }

  // Queues the event as a background operation would and runs one tick.
  void apply(AppEvent event) {
    world.send(std::move(event));
    app_tick(app(), ++tick_number);
  }

  // The server's session reports Connected; the calls it causes are forgotten.
  void connect() {
    emit(ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected});
    world.spawner->calls.clear();
    world.engine->clear_calls();
  }

  // The notice as (kind, text), or none.
  std::optional<std::pair<NoticeKind, std::string>> notice() {
    if (!app().status_notice) return std::nullopt;
    return std::pair{app().status_notice->kind, app().status_notice->text};
  }
  static std::optional<std::pair<NoticeKind, std::string>> error(std::string text) {
    return std::pair{NoticeKind::Error, std::move(text)};
  }
  static std::optional<std::pair<NoticeKind, std::string>> info(std::string text) {
    return std::pair{NoticeKind::Info, std::move(text)};
  }

  static std::vector<std::string> ids(const std::vector<core::Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.id);
    return out;
  }

  // Messages "{prefix}{first}" to "{prefix}{last}" of the channel, one second apart.
  static std::vector<core::Message> messages(const std::string& channel, int first, int last,
                                             const std::string& prefix = "m") {
    std::vector<core::Message> out;
    for (int i = first; i <= last; ++i) {
      auto message = sample_message(prefix + std::to_string(i), channel, "alice", "text");
      message.timestamp = fmt::format("2025-03-01T10:{:02}:{:02}Z", i / 60 % 60, i % 60);
      out.push_back(std::move(message));
    }
    return out;
  }

  static core::MessagePage page(const std::string& channel, std::vector<core::Message> list,
                                bool has_more = false,
                                std::optional<bool> has_more_after = std::nullopt) {
    core::MessagePage out;
    out.channel_id = channel;
    out.messages = std::move(list);
    out.has_more = has_more;
    out.has_more_after = has_more_after;
    return out;
  }

  ChannelTimeline& timeline(const std::string& channel) { return entry().timelines[channel]; }
};

}  // namespace korvel::desktop::app
