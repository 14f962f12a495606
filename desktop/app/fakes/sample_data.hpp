#pragma once

// Small model records for tests: saved servers, members, channels, snapshots and messages
// with only the fields a test names filled in.

#include <string>
#include <string_view>
#include <vector>

#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "core/store/saved_servers.hpp"

namespace korvel::desktop::app::fakes {

core::SavedServer sample_saved_server(std::string id, std::string name = "Server");

core::Member sample_member(std::string user_id, std::string username,
                           std::string display_name = "");

core::Channel sample_channel(std::string id, std::string name, std::string level = "all");

core::DmChannel sample_dm(std::string channel_id, std::vector<core::Member> participants,
                          std::string level = "all");

// A snapshot of `server_id` whose own user is "me" (username "me_user"), a member of it,
// with the given channels; Connected.
core::ServerSnapshot sample_snapshot(std::string server_id,
                                     std::vector<core::Channel> channels = {});

core::Message sample_message(std::string id, std::string channel_id, std::string author_id,
                             std::string content);

}  // namespace korvel::desktop::app::fakes
