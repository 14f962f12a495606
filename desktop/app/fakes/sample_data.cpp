// Small model records for tests.
#include "desktop/app/fakes/sample_data.hpp"

#include <utility>

namespace korvel::desktop::app::fakes {

core::SavedServer sample_saved_server(std::string id, std::string name) {
  core::SavedServer saved;
  // Reads id before the next line moves it away; after the move its contents would be unspecified.
  // Different ids give different addresses.
  saved.address = "https://" + id + ".example.test";
  saved.id = std::move(id);
  saved.name = std::move(name);
  saved.created_at = "2025-03-01T09:00:00Z";
  return saved;
}

core::Member sample_member(std::string user_id, std::string username, std::string display_name) {
  core::Member member;
  member.user_id = std::move(user_id);
  // An empty display_name falls back to the username: ("u1", "ann", "") is shown as "ann". This
  // has to come before username is moved from.
  member.display_name = display_name.empty() ? username : std::move(display_name);
  member.username = std::move(username);
  member.status = core::UserStatus::Online;
  return member;
}

core::Channel sample_channel(std::string id, std::string name, std::string level) {
  core::Channel channel;
  channel.id = std::move(id);
  channel.name = std::move(name);
  channel.notification_level = std::move(level);
  return channel;
}

core::DmChannel sample_dm(std::string channel_id, std::vector<core::Member> participants,
                          std::string level) {
  core::DmChannel dm;
  dm.channel_id = std::move(channel_id);
  dm.participants = std::move(participants);
  dm.notification_level = std::move(level);
  return dm;
}

// The only member is "me", the same id as your_user_id, so a test that needs other users adds them
// itself.
core::ServerSnapshot sample_snapshot(std::string server_id, std::vector<core::Channel> channels) {
  core::ServerSnapshot snapshot;
  snapshot.server_name = "Server " + server_id;
  snapshot.server_id = std::move(server_id);
  snapshot.channels = std::move(channels);
  snapshot.your_user_id = "me";
  snapshot.members.push_back(sample_member("me", "me_user", "Me"));
  snapshot.connection_state = core::ConnectionState::Connected;
  // Only these three permissions are switched on; the others keep the defaults of the snapshot
  // type.
  snapshot.effective_permissions.send_messages = true;
  snapshot.effective_permissions.read_messages = true;
  snapshot.effective_permissions.attach_files = true;
  return snapshot;
}

core::Message sample_message(std::string id, std::string channel_id, std::string author_id,
                             std::string content) {
  core::Message message;
  message.id = std::move(id);
  message.channel_id = std::move(channel_id);
  // Derived from the id, so "u1" becomes "Name of u1", whatever display name a sample member with
  // that id has.
  message.author_name = "Name of " + author_id;
  message.author_id = std::move(author_id);
  message.content = std::move(content);
  // The same instant at which the wall time of FakeClock starts. All sample messages share it, so
  // a test that depends on order by time must set its own.
  message.timestamp = "2025-03-01T09:15:42Z";
  return message;
}

}  // namespace korvel::desktop::app::fakes
