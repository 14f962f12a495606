// Small builders of model records and helper stand-ins for the navigation view tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/views/nav/nav_state.hpp"

namespace korvel::desktop::views::nav::testing {

// Builds channels, members, direct messages, calls and roles from a few arguments, so that a test
// spells out just the fields it checks and the rest keep their defaults. helpers_for turns a
// snapshot into the title callbacks that the panels take. Its channel lookup borrows that snapshot
// instead of copying it, so a test may change the snapshot afterwards but must keep it alive and
// in place while the helpers are in use.
inline core::Channel channel(std::string id, std::string name,
                             std::optional<std::string> category_id = std::nullopt,
                             std::uint32_t unread = 0, std::string level = "all") {
  core::Channel c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.category_id = std::move(category_id);
  c.unread_count = unread;
  c.notification_level = std::move(level);
  return c;
}

inline core::Member member(std::string user_id, std::string display_name,
                           core::UserStatus status = core::UserStatus::Online) {
  core::Member m;
  m.user_id = std::move(user_id);
  // Reads m.user_id because the parameter was moved from just above; "ann" gives the username
  // "ann_name".
  m.username = m.user_id + "_name";
  m.display_name = std::move(display_name);
  m.status = status;
  return m;
}

inline core::DmChannel dm(std::string channel_id, std::vector<core::Member> participants,
                          std::uint32_t unread = 0, std::string level = "all") {
  core::DmChannel d;
  d.channel_id = std::move(channel_id);
  d.participants = std::move(participants);
  d.unread_count = unread;
  d.notification_level = std::move(level);
  return d;
}

inline core::CallState call(std::string channel_id, std::vector<std::string> names) {
  core::CallState c;
  c.channel_id = std::move(channel_id);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Ids follow the position in names, so two names give "p0" and "p1" even if the names are
    // equal.
    c.participants.push_back({"p" + std::to_string(i), std::move(names[i])});
  }
  return c;
}

inline core::Role role(std::string id, std::string color, std::int32_t position) {
  core::Role r;
  r.id = std::move(id);
  r.name = r.id;
  r.color = std::move(color);
  r.position = position;
  return r;
}

// Titles from the snapshot as the root view gives them: a channel's name, a direct
// message's participants other than the user joined with ", ".
inline NavHelpers helpers_for(const core::ServerSnapshot& snapshot) {
  NavHelpers h;
  h.dm_title = [](const std::vector<core::Member>& participants, std::string_view own) {
    std::string title;
    for (const core::Member& m : participants) {
      if (m.user_id == own) continue;
      // Tests the text built so far and not an index, so skipping the user in first place leaves
      // no leading ", ".
      if (!title.empty()) title += ", ";
      title += m.display_name;
    }
    return title;
  };
  // Holds the snapshot by reference and its own copy of dm_title, so it still works once h has
  // been returned. Channels are searched first and win over a direct message with the same id; an
  // unknown id gives nullopt.
  h.channel_title = [&snapshot,
                     dm_title = h.dm_title](std::string_view id) -> std::optional<ChannelTitle> {
    for (const core::Channel& c : snapshot.channels) {
      if (c.id == id) return ChannelTitle{c.name, false};
    }
    for (const core::DmChannel& d : snapshot.dms) {
      if (d.channel_id == id)
        return ChannelTitle{dm_title(d.participants, snapshot.your_user_id), true};
    }
    return std::nullopt;
  };
  return h;
}

}  // namespace korvel::desktop::views::nav::testing
