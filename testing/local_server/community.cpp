// Reading the fixture into the in-memory community, and the lookups and clock texts that the
// server's handlers share.
#include "testing/local_server/community.hpp"

#include <fmt/format.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "proto/ascii.hpp"
#include "proto/wire_schemas.hpp"
#include "testing/local_server/png.hpp"

namespace korvel::local_server {

namespace json = boost::json;

namespace {

using Failure = std::unexpected<std::string>;

// Runs the wire codec for T over one fixture value, so fixture entries obey the same reading rules
// as wire payloads. The label in `what` is put before the codec's own error text, which is how a
// failure deep in a list can be traced to its section or entry.
template <class T>
std::expected<T, std::string> read_as(const json::value& value, std::string_view what) {
  auto read = proto::Codec<T>::read(value, proto::ReadContext{});
  if (!read) return Failure(fmt::format("{}: {}", what, read.error().display()));
  return std::move(*read);
}

// A list under `key`; absent reads as empty.
template <class T>
std::expected<std::vector<T>, std::string> read_list(const json::object& top,
                                                     std::string_view key) {
  const json::value* found = top.if_contains(key);
  // Only a missing key counts as empty. A key that is present, even with null, goes to the codec,
  // which decides whether it is a list.
  if (found == nullptr) return std::vector<T>{};
  return read_as<std::vector<T>>(*found, key);
}

// Turns a drawing description of width, height and color into PNG bytes, so a fixture can hold
// pictures without embedding binary data. Used for both files and media, with `what` naming the
// entry in errors.
std::expected<std::string, std::string> picture(const json::value& drawing, std::string_view what) {
  const json::object* image = drawing.if_object();
  if (image == nullptr) return Failure(fmt::format("{}: image must be an object", what));
  // A missing key is passed on as JSON null, so the codec judges it just like an explicit null and
  // any error carries the width label.
  auto width = read_as<std::uint32_t>(image->contains("width") ? image->at("width") : nullptr,
                                      fmt::format("{} width", what));
  auto height = read_as<std::uint32_t>(image->contains("height") ? image->at("height") : nullptr,
                                       fmt::format("{} height", what));
  if (!width) return Failure(width.error());
  if (!height) return Failure(height.error());
  // Checked before drawing, so a typing slip in the fixture cannot ask for a huge picture: the
  // largest allowed is 4096 by 4096, about 16.8 million pixels.
  if (*width == 0 || *height == 0 || *width > 4096 || *height > 4096) {
    return Failure(fmt::format("{}: image size out of range", what));
  }
  // Stays empty when the key is missing, is not a text or does not parse, so the single check
  // below covers all three cases.
  std::optional<Rgb> color;
  if (const json::value* text = image->if_contains("color"); text && text->is_string()) {
    color = parse_hex_color(text->as_string());
  }
  if (!color) return Failure(fmt::format("{}: color must be \"#rrggbb\"", what));
  return make_picture_png(*width, *height, *color);
}

std::expected<StoredFile, std::string> read_file_entry(const json::value& value) {
  const json::object* entry = value.if_object();
  if (entry == nullptr) return Failure("files: every entry must be an object");
  StoredFile file;
  // Pairs each required key with the member it fills, so the three share one check and one error
  // text. The pointers refer to the local `file`, which outlives the loop.
  for (auto [key, field] : {std::pair{"id", &file.id}, std::pair{"filename", &file.filename},
                            std::pair{"contentType", &file.content_type}}) {
    const json::value* text = entry->if_contains(key);
    if (text == nullptr || !text->is_string()) {
      return Failure(fmt::format("files: every entry needs the text \"{}\"", key));
    }
    *field = std::string(text->as_string());
  }
  const std::string what = fmt::format("file {}", file.id);
  // A text wins when both keys are present. A "text" that is not a string is passed over, and the
  // entry then depends on "image". An empty text is accepted and gives a file of zero bytes.
  if (const json::value* text = entry->if_contains("text"); text && text->is_string()) {
    file.bytes = std::string(text->as_string());
  } else if (const json::value* image = entry->if_contains("image")) {
    auto bytes = picture(*image, what);
    if (!bytes) return Failure(bytes.error());
    file.bytes = std::move(*bytes);
  } else {
    return Failure(fmt::format("{}: needs \"text\" or \"image\"", what));
  }
  return file;
}

// Reads the one list that must be present. Each entry is a wire member object with extra keys
// beside it for the password and the blocked ids. Users are added one at a time, so the duplicate
// checks compare each entry with those before it. Blocked ids are stored without being looked up,
// since they may name a user further down the list.
std::expected<void, std::string> read_users(const json::object& top, Community& community) {
  const json::value* list = top.if_contains("users");
  if (list == nullptr || !list->is_array()) return Failure("users: a list is required");
  for (const json::value& entry : list->as_array()) {
    auto member = read_as<proto::MemberPayload>(entry, "users");
    if (!member) return Failure(member.error());
    UserRecord user;
    user.member = std::move(*member);
    const std::string what = fmt::format("user {}", user.member.user_id);
    const json::value* password = entry.as_object().if_contains("password");
    if (password == nullptr || !password->is_string()) {
      return Failure(fmt::format("{}: needs a \"password\" text", what));
    }
    user.password = std::string(password->as_string());
    if (const json::value* blocked = entry.as_object().if_contains("blockedUserIds")) {
      auto ids = read_as<std::vector<std::string>>(*blocked, what);
      if (!ids) return Failure(ids.error());
      user.blocked_user_ids = std::move(*ids);
    }
    if (community.find_user(user.member.user_id) != nullptr) {
      return Failure(fmt::format("{}: the id is taken", what));
    }
    // find_username ignores ASCII case, so "Ann" and "ann" in one fixture are a clash.
    if (community.find_username(user.member.username) != nullptr) {
      return Failure(fmt::format("{}: the username {} is taken", what, user.member.username));
    }
    community.users.push_back(std::move(user));
  }
  return {};
}

// Needs the users to be read already, because every participant is looked up among them. An absent
// list is fine; a list with one unknown participant fails the whole fixture.
std::expected<void, std::string> read_dms(const json::object& top, Community& community) {
  const json::value* list = top.if_contains("dms");
  if (list == nullptr) return {};
  if (!list->is_array()) return Failure("dms: must be a list");
  for (const json::value& entry : list->as_array()) {
    const json::object* dm = entry.if_object();
    // Each lookup yields null if the entry is not an object, so the one condition below also
    // covers entries of the wrong kind.
    const json::value* id = dm ? dm->if_contains("channelId") : nullptr;
    const json::value* participants = dm ? dm->if_contains("participantIds") : nullptr;
    if (id == nullptr || !id->is_string() || participants == nullptr) {
      return Failure("dms: every entry needs \"channelId\" and \"participantIds\"");
    }
    DmRecord record;
    record.channel_id = std::string(id->as_string());
    auto ids = read_as<std::vector<std::string>>(*participants, "dm " + record.channel_id);
    if (!ids) return Failure(ids.error());
    for (const auto& user_id : *ids) {
      if (community.find_user(user_id) == nullptr) {
        return Failure(fmt::format("dm {}: unknown user {}", record.channel_id, user_id));
      }
    }
    record.participant_ids = std::move(*ids);
    community.dms.push_back(std::move(record));
  }
  return {};
}

// Reads messages in fixture order and appends each to its channel's list. Users, channels, direct
// messages and files must already be in the community, since authors, channels and attachments are
// all resolved here.
std::expected<void, std::string> read_messages(const json::object& top, Community& community) {
  const json::value* list = top.if_contains("messages");
  if (list == nullptr) return {};
  if (!list->is_array()) return Failure("messages: must be a list");
  // Spans all channels, not one, because find_message looks a message up by its id alone.
  std::set<std::string, std::less<>> ids;
  for (const json::value& entry : list->as_array()) {
    auto read = read_as<proto::MessagePayload>(entry, "messages");
    if (!read) return Failure(read.error());
    proto::MessagePayload message = std::move(*read);
    const std::string what = fmt::format("message {}", message.id);
    if (!ids.insert(message.id).second) return Failure(fmt::format("{}: the id is taken", what));
    if (community.find_channel(message.channel_id) == nullptr &&
        community.find_dm(message.channel_id) == nullptr) {
      return Failure(fmt::format("{}: unknown channel {}", what, message.channel_id));
    }
    if (community.find_user(message.author_id) == nullptr) {
      return Failure(fmt::format("{}: unknown author {}", what, message.author_id));
    }
    auto& channel = community.messages[message.channel_id];
    if (message.reply_to_id) {
      // The channel's list holds just the messages read so far, so a reply must come after its
      // target in the fixture and be in the same channel. A message that replies to itself fails
      // too, as it is not added until the end of the loop.
      bool earlier = false;
      for (const auto& other : channel) earlier = earlier || other.id == *message.reply_to_id;
      if (!earlier) {
        return Failure(fmt::format("{}: replies to {}, which is not an earlier message there", what,
                                   *message.reply_to_id));
      }
    }
    for (auto& group : message.reactions) {
      // Named users decide the count: a group with count 5 and two user ids becomes 2. A group
      // without ids keeps the count the fixture gives.
      if (!group.user_ids.empty()) group.count = static_cast<std::uint32_t>(group.user_ids.size());
    }
    if (const json::value* attached = entry.as_object().if_contains("attachmentIds")) {
      auto file_ids = read_as<std::vector<std::string>>(*attached, what);
      if (!file_ids) return Failure(file_ids.error());
      for (const auto& file_id : *file_ids) {
        auto file = community.files.find(file_id);
        if (file == community.files.end()) {
          return Failure(fmt::format("{}: unknown file {}", what, file_id));
        }
        // The metadata is copied from the stored file, so size, name and type agree with the bytes
        // held. These attachments are added after any that the message entry itself contained.
        message.attachments.push_back(proto::AttachmentPayload{
            file->second.id, file->second.filename, file->second.content_type,
            file->second.bytes.size(), file_url(file->second.id)});
      }
    }
    channel.push_back(std::move(message));
  }
  return {};
}

// Works in two passes: first the pictures the fixture describes, then a generated one for each
// avatar that points at media nobody described. The order lets a described picture take
// precedence, and the second pass needs the users to be read already.
std::expected<void, std::string> read_media(const json::object& top, Community& community) {
  if (const json::value* list = top.if_contains("media")) {
    if (!list->is_array()) return Failure("media: must be a list");
    for (const json::value& entry : list->as_array()) {
      const json::object* item = entry.if_object();
      const json::value* name = item ? item->if_contains("name") : nullptr;
      const json::value* image = item ? item->if_contains("image") : nullptr;
      if (name == nullptr || !name->is_string() || image == nullptr) {
        return Failure("media: every entry needs \"name\" and \"image\"");
      }
      auto bytes = picture(*image, fmt::format("media {}", name->as_string().c_str()));
      if (!bytes) return Failure(bytes.error());
      StoredFile file{std::string(name->as_string()), std::string(name->as_string()), "image/png",
                      std::move(*bytes), std::nullopt};
      // The name serves as id, filename and key. If a name is repeated, the later entry replaces
      // the earlier one.
      community.media.insert_or_assign(file.id, std::move(file));
    }
  }
  // An empty name gives the bare "/api/media/" prefix, so this test follows media_url if the path
  // changes. An avatar of "/api/media/ann.png" leaves the name "ann.png".
  const std::string prefix = media_url("");
  for (const auto& user : community.users) {
    const auto& avatar = user.member.avatar_url;
    if (!avatar || !avatar->starts_with(prefix) || avatar->size() == prefix.size()) continue;
    const std::string name = avatar->substr(prefix.size());
    // Also makes users who share an avatar name share one picture, coloured after the first of
    // them.
    if (community.media.contains(name)) continue;
    StoredFile file{name, name, "image/png",
                    make_picture_png(64, 64, color_for(user.member.user_id)), std::nullopt};
    community.media.insert_or_assign(name, std::move(file));
  }
  return {};
}

// Checks the ids that could not be resolved while their own section was read: default roles,
// users' roles and channels' categories. A channel without a category is valid.
std::expected<void, std::string> check_references(const Community& community) {
  // A loop of its own, because find_role is not a const method and the community is const here.
  auto role_known = [&](const std::string& id) {
    for (const auto& role : community.roles)
      if (role.id == id) return true;
    return false;
  };
  for (const auto& role_id : community.default_role_ids) {
    if (!role_known(role_id))
      return Failure(fmt::format("defaultRoleIds: unknown role {}", role_id));
  }
  for (const auto& user : community.users) {
    for (const auto& role_id : user.member.role_ids) {
      if (!role_known(role_id)) {
        return Failure(fmt::format("user {}: unknown role {}", user.member.user_id, role_id));
      }
    }
  }
  for (const auto& channel : community.channels) {
    if (!channel.category_id) continue;
    bool known = false;
    for (const auto& category : community.categories)
      known = known || category.id == *channel.category_id;
    if (!known) {
      return Failure(
          fmt::format("channel {}: unknown category {}", channel.id, *channel.category_id));
    }
  }
  return {};
}

}  // namespace

// Like the other lookups here, a linear search that returns a pointer into the community's own
// list, or null when nothing matches. The pointer lets a caller change the record in place, but
// adding or removing entries may leave it dangling.
UserRecord* Community::find_user(std::string_view user_id) {
  for (auto& user : users)
    if (user.member.user_id == user_id) return &user;
  return nullptr;
}

// Compares without regard to ASCII case. read_users refuses names that differ only in case, so a
// loaded fixture has at most one match.
UserRecord* Community::find_username(std::string_view username) {
  for (auto& user : users)
    if (proto::equals_ignoring_ascii_case(user.member.username, username)) return &user;
  return nullptr;
}

// Does not look at direct messages, which have their own list; code that accepts either kind must
// also ask find_dm, as read_messages does.
proto::ChannelPayload* Community::find_channel(std::string_view channel_id) {
  for (auto& channel : channels)
    if (channel.id == channel_id) return &channel;
  return nullptr;
}

DmRecord* Community::find_dm(std::string_view channel_id) {
  for (auto& dm : dms)
    if (dm.channel_id == channel_id) return &dm;
  return nullptr;
}

proto::RolePayload* Community::find_role(std::string_view role_id) {
  for (auto& role : roles)
    if (role.id == role_id) return &role;
  return nullptr;
}

// Searches every channel, since an id does not tell where its message is. `channel_id` may be null
// if the caller does not need it, and it is left untouched when no message is found.
proto::MessagePayload* Community::find_message(std::string_view message_id,
                                               std::string* channel_id) {
  for (auto& [channel, list] : messages) {
    for (auto& message : list) {
      if (message.id != message_id) continue;
      if (channel_id != nullptr) *channel_id = channel;
      return &message;
    }
  }
  return nullptr;
}

// The id goes into the path as it stands, without percent-encoding. read_messages stores this path
// in attachments.
std::string file_url(std::string_view file_id) {
  return fmt::format("/api/files/{}", file_id);
}

std::string media_url(std::string_view name) {
  return fmt::format("/api/media/{}", name);
}

// Builds the community section by section and returns the first error as text. The order matters:
// users come before direct messages, media and messages, and files before messages, because the
// later readers look ids up in what is already there.
std::expected<Community, std::string> parse_community(std::string_view text) {
  boost::system::error_code error;
  // The overload with an error code reports malformed text through `error` and not through an
  // exception.
  json::value parsed = json::parse(text, error);
  if (error) return Failure(fmt::format("not JSON: {}", error.message()));
  const json::object* top = parsed.if_object();
  if (top == nullptr) return Failure("the fixture must be a JSON object");

  Community community;
  const json::value* name = top->if_contains("serverName");
  if (name == nullptr || !name->is_string()) return Failure("serverName: a text is required");
  community.server_name = std::string(name->as_string());
  // An absent key leaves the field at its default, while a present one goes through the optional
  // codec.
  for (auto [key, field] :
       {std::pair{"serverDescription", &community.server_description},
        std::pair{"iconUrl", &community.icon_url}, std::pair{"bannerUrl", &community.banner_url}}) {
    if (const json::value* value = top->if_contains(key)) {
      auto read = read_as<std::optional<std::string>>(*value, key);
      if (!read) return Failure(read.error());
      *field = std::move(*read);
    }
  }

  auto categories = read_list<proto::CategoryPayload>(*top, "categories");
  auto channels = read_list<proto::ChannelPayload>(*top, "channels");
  auto roles = read_list<proto::RolePayload>(*top, "roles");
  auto calls = read_list<proto::CallStatePayload>(*top, "calls");
  auto bans = read_list<proto::BannedUserPayload>(*top, "bans");
  auto reports = read_list<proto::ReportPayload>(*top, "reports");
  auto invites = read_list<proto::InvitePayload>(*top, "invites");
  // Collects a pointer to each error, or null for a list that was read, and reports the first in
  // this order. No list may be dereferenced before this loop has passed.
  for (const auto* failed :
       {categories ? nullptr : &categories.error(), channels ? nullptr : &channels.error(),
        roles ? nullptr : &roles.error(), calls ? nullptr : &calls.error(),
        bans ? nullptr : &bans.error(), reports ? nullptr : &reports.error(),
        invites ? nullptr : &invites.error()}) {
    if (failed != nullptr) return Failure(*failed);
  }
  community.categories = std::move(*categories);
  community.channels = std::move(*channels);
  community.roles = std::move(*roles);
  community.calls = std::move(*calls);
  community.bans = std::move(*bans);
  community.reports = std::move(*reports);
  community.invites = std::move(*invites);
  if (const json::value* defaults = top->if_contains("defaultRoleIds")) {
    auto ids = read_as<std::vector<std::string>>(*defaults, "defaultRoleIds");
    if (!ids) return Failure(ids.error());
    community.default_role_ids = std::move(*ids);
  }
  for (auto& channel : community.channels) {
    // Per-user values; the fixture's are not used.
    channel.unread_count = 0;
    channel.last_message_id.reset();
    channel.notification_level = proto::default_notification_level();
  }

  if (auto users = read_users(*top, community); !users) return Failure(users.error());
  if (auto dms = read_dms(*top, community); !dms) return Failure(dms.error());
  if (const json::value* files = top->if_contains("files")) {
    if (!files->is_array()) return Failure("files: must be a list");
    for (const json::value& entry : files->as_array()) {
      auto file = read_file_entry(entry);
      if (!file) return Failure(file.error());
      // Copied first because the record is moved into the map, and the id is still needed as key
      // and for the error text.
      const std::string id = file->id;
      if (!community.files.emplace(id, std::move(*file)).second) {
        return Failure(fmt::format("file {}: the id is taken", id));
      }
    }
  }
  if (auto media = read_media(*top, community); !media) return Failure(media.error());
  if (auto messages = read_messages(*top, community); !messages) {
    return Failure(messages.error());
  }
  // Comes last, when roles, categories, users and channels are all in place.
  if (auto references = check_references(community); !references) {
    return Failure(references.error());
  }
  return community;
}

// Reads the whole file in binary mode, so the parser sees its bytes unchanged, and puts the path
// before any parse error. An empty file opens without trouble and then fails as not being JSON.
std::expected<Community, std::string> load_community(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure(fmt::format("cannot read {}", path.string()));
  std::ostringstream text;
  text << in.rdbuf();
  auto community = parse_community(text.str());
  if (!community) return Failure(fmt::format("{}: {}", path.string(), community.error()));
  return community;
}

// Wall-clock time, which can step backwards when the system clock is adjusted.
std::int64_t now_unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string now_timestamp() {
  // One clock reading supplies both the seconds and the milliseconds, so they cannot come from
  // different moments. 1714557600123 gives "2024-05-01T10:00:00.123Z".
  const std::int64_t ms = now_unix_ms();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  // Fills the caller's own struct, unlike gmtime, whose shared buffer another thread could
  // overwrite. The year counts from 1900 and the month from 0, hence the additions below.
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
}

// Accepts a date, then T, t or a space, a time, an optional fraction and a required zone, and
// returns Unix milliseconds, or nullopt if the text does not fit.
std::optional<std::int64_t> parse_timestamp(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  // The separator is matched but not stored, and %n does not add to the result, so a full match
  // returns 6. `used` then tells where the rest of the text begins.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%*1[Tt ]%2d:%2d:%2d%n", &year, &month, &day, &hour,
                  &minute, &second, &used) != 6) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(static_cast<std::size_t>(used));
  if (!rest.empty() && rest.front() == '.') {
    // The fraction is skipped and not added, so the result is a whole number of seconds: ".123"
    // has no effect.
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
  }
  int offset_minutes = 0;
  if (rest == "Z" || rest == "z") {
    offset_minutes = 0;
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    int oh = 0, om = 0;
    if (std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d", &oh, &om) != 2) {
      return std::nullopt;
    }
    // Minutes east of UTC: "+02:00" gives 120 and "-05:30" gives -330.
    offset_minutes = (rest[0] == '-' ? -1 : 1) * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Refuses dates the calendar does not have, such as 30 February or month 13.
  if (!date.ok()) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch();
  // Local time is UTC plus the offset, so the offset is subtracted: 12:00:00+02:00 on 2024-05-01
  // is day 19844 plus 43200 minus 7200 seconds, or 1714557600.
  const std::int64_t total_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(days).count() + hour * 3600 + minute * 60 +
      second - offset_minutes * 60;
  return total_seconds * 1000;
}

}  // namespace korvel::local_server
