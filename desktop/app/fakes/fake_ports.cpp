// The fakes of the ports.
#include "desktop/app/fakes/fake_ports.hpp"

#include <ostream>

#include "desktop/shell/text_util.hpp"

namespace korvel::desktop::app::fakes {
namespace {

// An absent value is recorded as kNone, so an optional argument always fills its place in
// Call::args and the ones after it keep their index. The characters are copied because the
// recording outlives the caller's view.
std::string text(std::optional<std::string_view> value) {
  return value ? std::string(*value) : std::string(kNone);
}

// The spawner's optional arguments own their strings while the engine's are views; this overload
// gives both the same recorded form.
std::string text(const std::optional<std::string>& value) {
  return value ? *value : std::string(kNone);
}

// Joins with commas and no spaces: the list "a", "b" gives "[a,b]" and an empty list gives "[]",
// which keeps a whole list in one recorded argument.
std::string text(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ",";
    out += values[i];
  }
  return out + "]";
}

std::string text(bool value) {
  return value ? "true" : "false";
}

// "file:{path}" for a file the operation reads, "bytes:{bytes}" for bytes in memory.
std::string text(const UploadSource& source) {
  if (const auto* path = std::get_if<std::filesystem::path>(&source)) {
    return "file:" + path_to_utf8(*path);
  }
  // Reached for every source that is not a path. If UploadSource gains another kind it needs its
  // own branch, as std::get would throw std::bad_variant_access here.
  return "bytes:" + std::get<std::string>(source);
}

// Packs the permissions into one string of twelve digits, one per flag, or kNone when no
// permissions were given.
std::string text(const std::optional<core::RolePermissions>& permissions) {
  if (!permissions) return std::string(kNone);
  const auto& p = *permissions;
  std::string out;
  // The order of this list is the recorded format, so reordering or inserting a flag changes what
  // tests must expect. With only administrator set the result is "100000000000"; with only
  // send_messages and read_messages, the seventh and eighth, it is "000000110000".
  for (bool flag : {p.administrator, p.manage_channels, p.manage_roles, p.kick_members,
                    p.ban_members, p.manage_messages, p.send_messages, p.read_messages,
                    p.attach_files, p.add_reactions, p.mention_everyone, p.create_invites}) {
    out += flag ? '1' : '0';
  }
  return out;
}

}  // namespace

// GoogleTest finds this overload by its name and signature and uses it when an assertion on a Call
// fails. A pin call then reads like send_pin("s1", "pin", "m1") instead of a dump of bytes.
void PrintTo(const Call& call, std::ostream* out) {
  *out << call.op << "(";
  // The separator goes before each argument but the first, so a call without arguments prints as a
  // name with empty parentheses.
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (i > 0) *out << ", ";
    *out << '"' << call.args[i] << '"';
  }
  *out << ")";
}

// --- FakeEngine --------------------------------------------------------------------------

std::vector<Call> FakeEngine::calls() const {
  // Returns a copy made under the lock, so a test can go through it while other threads record
  // more calls.
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<Call> FakeEngine::calls_named(std::string_view op) const {
  std::vector<Call> named;
  // calls() does the locking and returns a private copy. Moving elements out of that copy leaves
  // the recording itself whole, and the order of the calls is kept.
  for (auto& call : calls()) {
    if (call.op == op) named.push_back(std::move(call));
  }
  return named;
}

// Forgets the recorded calls only. Listeners, scripted failures and the served data stay, so a
// test can drop the calls of its setup and check what follows.
void FakeEngine::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// Delivers an event to every listener on the calling thread, in the order they were added, and
// returns when the last one has finished.
void FakeEngine::emit(core::EngineEvent event) {
  std::vector<core::EngineListener> listeners;
  {
    std::lock_guard lock(mutex_);
    // The list is copied so that the listeners run without the lock held. A listener may then call
    // back into this fake, where record() takes the same lock. One added during delivery does not
    // get this event.
    listeners = listeners_;
  }
  // Each listener receives its own clone, so one that moves parts out of its event cannot affect
  // the next.
  for (const auto& listener : listeners) listener(core::clone_engine_event(event));
}

std::size_t FakeEngine::listener_count() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

// The common path of the engine's operations: it notes the call, then answers with the failure the
// test has set for that name, or with success. A method with data to return goes on only after
// success.
core::CoreResult<void> FakeEngine::record(std::string op, std::vector<std::string> args) {
  std::lock_guard lock(mutex_);
  // `op` is copied, not moved, because the lookup below still needs it. The call is noted before
  // the failure is chosen, so failed calls show up in calls() too.
  calls_.push_back({op, std::move(args)});
  // The failure stays in the map, so every further call of this operation fails until the test
  // takes it out.
  if (const auto failure = failures.find(op); failure != failures.end()) {
    return std::unexpected(failure->second);
  }
  return {};
}

// Writes to the recording directly because it returns nothing: an entry for "add_listener" in
// `failures` has no effect. Both lists change under one lock, so no other thread sees the call
// without its listener.
void FakeEngine::add_listener(core::EngineListener listener) {
  std::lock_guard lock(mutex_);
  calls_.push_back({"add_listener", {}});
  listeners_.push_back(std::move(listener));
}

core::CoreResult<std::vector<core::SavedServer>> FakeEngine::list_saved_servers() {
  if (auto r = record("list_saved_servers", {}); !r) return std::unexpected(r.error());
  // A second way to make the listing fail. When both are set, the entry in `failures` wins because
  // record() runs first.
  if (list_error) return std::unexpected(*list_error);
  return saved_servers;
}

core::CoreResult<std::vector<core::Message>> FakeEngine::query_cached_messages(
    std::string_view server_id, std::string_view channel_id, std::uint32_t limit) {
  auto r = record("query_cached_messages",
                  {std::string(server_id), std::string(channel_id), std::to_string(limit)});
  if (!r) return std::unexpected(r.error());
  // The key is the pair of server id and channel id. A pair the test has not filled gives an empty
  // list and not an error.
  const auto it = cached_messages.find({std::string(server_id), std::string(channel_id)});
  if (it == cached_messages.end()) return std::vector<core::Message>{};
  // The limit is only recorded: the whole prepared list is returned, however long it is.
  return it->second;
}

core::CoreResult<void> FakeEngine::media_cache_clear() {
  return record("media_cache_clear", {});
}

core::CoreResult<core::SavedServer> FakeEngine::add_saved_server(std::string_view address,
                                                                 std::string_view name) {
  if (auto r = record("add_saved_server", {std::string(address), std::string(name)}); !r) {
    return std::unexpected(r.error());
  }
  // An address already saved returns the existing server unchanged, so the new name is ignored and
  // no second entry appears. Addresses are compared exactly as written.
  for (const auto& saved : saved_servers) {
    if (saved.address == address) return saved;
  }
  core::SavedServer saved;
  // The counter only moves up here, so an id is not given out again after its server has been
  // removed.
  saved.id = "server-" + std::to_string(next_server_++);
  saved.address = std::string(address);
  // A name that is blank after trimming falls back to the address. Any other name is kept with its
  // outer spaces, while rename_server stores the trimmed form.
  saved.name = trim_unicode_space(name).empty() ? std::string(address) : std::string(name);
  // Taken before the append, so the first server gets 0 and, with two already saved, the next gets
  // 2.
  saved.sort_order = static_cast<std::int32_t>(saved_servers.size());
  saved_servers.push_back(saved);
  return saved;
}

core::CoreResult<core::SavedServer> FakeEngine::get_saved_server(std::string_view server_id) {
  if (auto r = record("get_saved_server", {std::string(server_id)}); !r) {
    return std::unexpected(r.error());
  }
  for (const auto& saved : saved_servers) {
    if (saved.id == server_id) return saved;
  }
  // An unknown id is an error here, whereas get_server_snapshot answers a missing snapshot with an
  // empty success.
  return std::unexpected(core::CoreError::not_found("Server not found: " + std::string(server_id)));
}

core::CoreResult<core::SavedServer> FakeEngine::rename_server(std::string_view server_id,
                                                              std::string_view name) {
  if (auto r = record("rename_server", {std::string(server_id), std::string(name)}); !r) {
    return std::unexpected(r.error());
  }
  // The recorded call holds the name as passed; only the stored one is trimmed, so " Home " is
  // recorded with its spaces and saved as "Home".
  const std::string trimmed(trim_unicode_space(name));
  // Checked before the search, so a blank name for an unknown server gives the validation error,
  // not the not-found one.
  if (trimmed.empty()) {
    return std::unexpected(core::CoreError::validation("Server name cannot be empty"));
  }
  for (auto& saved : saved_servers) {
    if (saved.id == server_id) {
      saved.name = trimmed;
      return saved;
    }
  }
  return std::unexpected(core::CoreError::not_found("Server not found: " + std::string(server_id)));
}

core::CoreResult<void> FakeEngine::remove_server(std::string_view server_id) {
  auto r = record("remove_server", {std::string(server_id)});
  // The server is dropped only when no failure is scripted. An unknown id removes nothing and
  // still succeeds.
  if (r)
    std::erase_if(saved_servers, [&](const core::SavedServer& s) { return s.id == server_id; });
  return r;
}

// Success means only that the call was recorded. No state changes and no event follows, so a test
// that needs the connected state sends it through emit().
core::CoreResult<void> FakeEngine::connect_server(std::string_view server_id,
                                                  std::string_view token) {
  return record("connect_server", {std::string(server_id), std::string(token)});
}

void FakeEngine::disconnect_server(std::string_view server_id) {
  // The method returns nothing, so a failure scripted for this name is discarded and only the
  // recorded call remains.
  static_cast<void>(record("disconnect_server", {std::string(server_id)}));
}

void FakeEngine::disconnect_all_servers() {
  static_cast<void>(record("disconnect_all_servers", {}));
}

// Has three outcomes: an error, a snapshot, or success with an empty optional when the test has
// prepared nothing for the server.
core::CoreResult<std::optional<core::ServerSnapshot>> FakeEngine::get_server_snapshot(
    std::string_view server_id) {
  if (auto r = record("get_server_snapshot", {std::string(server_id)}); !r) {
    return std::unexpected(r.error());
  }
  const std::string id(server_id);
  // This error applies to one server, while an entry in `failures` hits the operation for all of
  // them. It is looked up first, so it hides a snapshot prepared for the same id.
  if (const auto error = snapshot_errors.find(id); error != snapshot_errors.end()) {
    return std::unexpected(error->second);
  }
  if (const auto it = snapshots.find(id); it != snapshots.end()) {
    return std::optional<core::ServerSnapshot>(it->second);
  }
  return std::optional<core::ServerSnapshot>{};
}

// A call without a channel is still recorded with two arguments, the second being kNone.
core::CoreResult<void> FakeEngine::set_active_channel(std::string_view server_id,
                                                      std::optional<std::string_view> channel_id) {
  return record("set_active_channel", {std::string(server_id), text(channel_id)});
}

// apply_engine_event ignores this result, so for a message arriving in the open channel the
// recorded ids are what a test can check.
core::CoreResult<void> FakeEngine::mark_channel_read(std::string_view server_id,
                                                     std::string_view channel_id,
                                                     std::string_view message_id) {
  return record("mark_channel_read",
                {std::string(server_id), std::string(channel_id), std::string(message_id)});
}

// The level is recorded as given and not checked against the known levels.
core::CoreResult<void> FakeEngine::set_notification_pref(std::string_view server_id,
                                                         std::string_view channel_id,
                                                         std::string_view level) {
  return record("set_notification_pref",
                {std::string(server_id), std::string(channel_id), std::string(level)});
}

core::CoreResult<void> FakeEngine::close_dm(std::string_view server_id,
                                            std::string_view channel_id) {
  return record("close_dm", {std::string(server_id), std::string(channel_id)});
}

// The reason is optional here and in send_kick_user and becomes kNone when absent. The reports
// further down require one and record it as it is.
core::CoreResult<void> FakeEngine::send_ban_user(std::string_view server_id,
                                                 std::string_view user_id,
                                                 std::optional<std::string_view> reason) {
  return record("send_ban_user", {std::string(server_id), std::string(user_id), text(reason)});
}

core::CoreResult<void> FakeEngine::send_kick_user(std::string_view server_id,
                                                  std::string_view user_id,
                                                  std::optional<std::string_view> reason) {
  return record("send_kick_user", {std::string(server_id), std::string(user_id), text(reason)});
}

core::CoreResult<void> FakeEngine::send_unban_user(std::string_view server_id,
                                                   std::string_view user_id) {
  return record("send_unban_user", {std::string(server_id), std::string(user_id)});
}

core::CoreResult<void> FakeEngine::send_report_user(std::string_view server_id,
                                                    std::string_view user_id,
                                                    std::string_view reason) {
  return record("send_report_user",
                {std::string(server_id), std::string(user_id), std::string(reason)});
}

core::CoreResult<void> FakeEngine::send_report_message(std::string_view server_id,
                                                       std::string_view message_id,
                                                       std::string_view reason) {
  return record("send_report_message",
                {std::string(server_id), std::string(message_id), std::string(reason)});
}

// Permissions take a single argument, the digit string or kNone, so a recorded role creation
// always has four arguments.
core::CoreResult<void> FakeEngine::send_create_role(
    std::string_view server_id, std::string_view name, std::string_view color,
    const std::optional<core::RolePermissions>& permissions) {
  return record("send_create_role",
                {std::string(server_id), std::string(name), std::string(color), text(permissions)});
}

// Name, colour and permissions are each optional, and a field left out is recorded as kNone. The
// call always has five arguments, so a test can see by position which fields an edit carried.
core::CoreResult<void> FakeEngine::send_edit_role(
    std::string_view server_id, std::string_view role_id, std::optional<std::string_view> name,
    std::optional<std::string_view> color,
    const std::optional<core::RolePermissions>& permissions) {
  return record("send_edit_role", {std::string(server_id), std::string(role_id), text(name),
                                   text(color), text(permissions)});
}

core::CoreResult<void> FakeEngine::send_delete_role(std::string_view server_id,
                                                    std::string_view role_id) {
  return record("send_delete_role", {std::string(server_id), std::string(role_id)});
}

// The user id comes before the role id, here and in send_revoke_role. All three parameters have
// the same type, so the compiler would accept a swapped pair and only the recorded order shows it.
core::CoreResult<void> FakeEngine::send_assign_role(std::string_view server_id,
                                                    std::string_view user_id,
                                                    std::string_view role_id) {
  return record("send_assign_role",
                {std::string(server_id), std::string(user_id), std::string(role_id)});
}

core::CoreResult<void> FakeEngine::send_revoke_role(std::string_view server_id,
                                                    std::string_view user_id,
                                                    std::string_view role_id) {
  return record("send_revoke_role",
                {std::string(server_id), std::string(user_id), std::string(role_id)});
}

// The privacy flag is recorded as the word "true" or "false" in the fifth place, after category
// and topic, which are kNone when absent.
core::CoreResult<void> FakeEngine::send_create_channel(std::string_view server_id,
                                                       std::string_view name,
                                                       std::optional<std::string_view> category_id,
                                                       std::optional<std::string_view> topic,
                                                       bool is_private) {
  return record("send_create_channel", {std::string(server_id), std::string(name),
                                        text(category_id), text(topic), text(is_private)});
}

// An edit of the topic alone records kNone for the name, so the topic stays at the fourth place.
core::CoreResult<void> FakeEngine::send_edit_channel(std::string_view server_id,
                                                     std::string_view channel_id,
                                                     std::optional<std::string_view> name,
                                                     std::optional<std::string_view> topic) {
  return record("send_edit_channel",
                {std::string(server_id), std::string(channel_id), text(name), text(topic)});
}

core::CoreResult<void> FakeEngine::send_delete_channel(std::string_view server_id,
                                                       std::string_view channel_id) {
  return record("send_delete_channel", {std::string(server_id), std::string(channel_id)});
}

core::CoreResult<void> FakeEngine::send_create_category(std::string_view server_id,
                                                        std::string_view name) {
  return record("send_create_category", {std::string(server_id), std::string(name)});
}

// No message changes and no MessageUpdated event follows. A test that wants to see the edit
// applied emits that event itself.
core::CoreResult<void> FakeEngine::send_edit_message(std::string_view server_id,
                                                     std::string_view message_id,
                                                     std::string_view content) {
  return record("send_edit_message",
                {std::string(server_id), std::string(message_id), std::string(content)});
}

core::CoreResult<void> FakeEngine::send_delete_message(std::string_view server_id,
                                                       std::string_view message_id) {
  return record("send_delete_message", {std::string(server_id), std::string(message_id)});
}

// Adding and removing a reaction record the same arguments, so only the operation name tells them
// apart.
core::CoreResult<void> FakeEngine::send_reaction_add(std::string_view server_id,
                                                     std::string_view message_id,
                                                     std::string_view emoji) {
  return record("send_reaction_add",
                {std::string(server_id), std::string(message_id), std::string(emoji)});
}

core::CoreResult<void> FakeEngine::send_reaction_remove(std::string_view server_id,
                                                        std::string_view message_id,
                                                        std::string_view emoji) {
  return record("send_reaction_remove",
                {std::string(server_id), std::string(message_id), std::string(emoji)});
}

// `op` is an ordinary argument here. All these calls are found under the name "send_pin", and the
// second argument says which operation was asked for.
core::CoreResult<void> FakeEngine::send_pin(std::string_view server_id, std::string_view op,
                                            std::string_view message_id) {
  return record("send_pin", {std::string(server_id), std::string(op), std::string(message_id)});
}

// The status is recorded as the number of its enumerator, so a test should compare with the same
// cast. Reordering the enumerators would change the recorded text.
core::CoreResult<void> FakeEngine::send_presence_update(
    std::string_view server_id, core::UserStatus status,
    std::optional<std::string_view> status_text) {
  return record(
      "send_presence_update",
      {std::string(server_id), std::to_string(static_cast<int>(status)), text(status_text)});
}

// Starting and stopping have separate names, so calls_named("send_typing_start") counts the starts
// alone.
core::CoreResult<void> FakeEngine::send_typing_start(std::string_view server_id,
                                                     std::string_view channel_id) {
  return record("send_typing_start", {std::string(server_id), std::string(channel_id)});
}

core::CoreResult<void> FakeEngine::send_typing_stop(std::string_view server_id,
                                                    std::string_view channel_id) {
  return record("send_typing_stop", {std::string(server_id), std::string(channel_id)});
}

// --- FakeSpawner -------------------------------------------------------------------------

void FakeSpawner::record(Call call) {
  // The call is stored before the hook runs, so the hook already finds it in `calls`. The
  // spawner's methods end here: they start no work and deliver no result. No lock is taken, unlike
  // in FakeEngine.
  calls.push_back(call);
  // The hook is optional, and without one the call is just recorded.
  if (on_call) on_call(calls.back());
}

std::vector<Call> FakeSpawner::calls_named(std::string_view op) const {
  std::vector<Call> named;
  for (const auto& call : calls) {
    // Copies each match, since `calls` is the recording itself and must stay whole.
    if (call.op == op) named.push_back(call);
  }
  return named;
}

// Always records seven arguments: the three optional message ids take places three to five, then
// come the limit and the page kind as the number of its enumerator.
void FakeSpawner::fetch_messages(std::string server_id, std::string channel_id,
                                 std::optional<std::string> before,
                                 std::optional<std::string> around,
                                 std::optional<std::string> target_message_id, std::uint32_t limit,
                                 MessagePageKind kind) {
  record(
      {"fetch_messages",
       {std::move(server_id), std::move(channel_id), text(before), text(around),
        text(target_message_id), std::to_string(limit), std::to_string(static_cast<int>(kind))}});
}

void FakeSpawner::send_message(std::string server_id, std::string channel_id, std::string content,
                               std::optional<std::string> reply_to_id,
                               std::optional<std::vector<std::string>> attachment_ids) {
  // Keeps a missing attachment list apart from an empty one: no list gives kNone, an empty list
  // "[]", and the ids "a1" and "a2" give "[a1,a2]".
  record({"send_message",
          {std::move(server_id), std::move(channel_id), std::move(content), text(reply_to_id),
           attachment_ids ? text(*attachment_ids) : std::string(kNone)}});
}

void FakeSpawner::fetch_pinned(std::string server_id, std::string channel_id) {
  record({"fetch_pinned", {std::move(server_id), std::move(channel_id)}});
}

// The optional channel sits between the query and the limit and is recorded as kNone when absent,
// so the limit is always the fourth argument.
void FakeSpawner::search(std::string server_id, std::string query,
                         std::optional<std::string> channel_id, std::uint32_t limit) {
  record({"search",
          {std::move(server_id), std::move(query), text(channel_id), std::to_string(limit)}});
}

void FakeSpawner::open_dm(std::string server_id, std::string user_id) {
  record({"open_dm", {std::move(server_id), std::move(user_id)}});
}

void FakeSpawner::fetch_bans(std::string server_id) {
  record({"fetch_bans", {std::move(server_id)}});
}

void FakeSpawner::fetch_reports(std::string server_id) {
  record({"fetch_reports", {std::move(server_id)}});
}

// The status is plain text here and recorded as passed, with no check of its value.
void FakeSpawner::resolve_report(std::string server_id, std::string report_id, std::string status) {
  record({"resolve_report", {std::move(server_id), std::move(report_id), std::move(status)}});
}

void FakeSpawner::block_user(std::string server_id, std::string user_id) {
  record({"block_user", {std::move(server_id), std::move(user_id)}});
}

void FakeSpawner::unblock_user(std::string server_id, std::string user_id) {
  record({"unblock_user", {std::move(server_id), std::move(user_id)}});
}

// The credentials are not checked and no token is handed out; the call is only recorded.
void FakeSpawner::login(std::string server_id, std::string username, std::string password) {
  record({"login", {std::move(server_id), std::move(username), std::move(password)}});
}

// Only the invite code is optional. It comes last and is kNone when absent.
void FakeSpawner::register_account(std::string server_id, std::string username,
                                   std::string password, std::string display_name,
                                   std::optional<std::string> invite_code) {
  record({"register_account",
          {std::move(server_id), std::move(username), std::move(password), std::move(display_name),
           text(invite_code)}});
}

void FakeSpawner::fetch_me(std::string server_id, std::string token) {
  record({"fetch_me", {std::move(server_id), std::move(token)}});
}

void FakeSpawner::logout(std::string server_id, std::string token) {
  record({"logout", {std::move(server_id), std::move(token)}});
}

// Takes the same arguments as logout, so the name alone shows which of the two was asked for.
void FakeSpawner::logout_all(std::string server_id, std::string token) {
  record({"logout_all", {std::move(server_id), std::move(token)}});
}

// The source is recorded as text, with a "file:" or "bytes:" prefix, and a file is never opened,
// so the path need not exist. The local id comes last, after the source.
void FakeSpawner::upload_attachment(std::string server_id, std::string token, std::string file_name,
                                    std::string content_type, UploadSource source,
                                    std::string local_id) {
  record({"upload_attachment",
          {std::move(server_id), std::move(token), std::move(file_name), std::move(content_type),
           text(source), std::move(local_id)}});
}

// Has the arguments of upload_attachment without the local id. upload_banner records the same
// five, under its own name.
void FakeSpawner::upload_avatar(std::string server_id, std::string token, std::string file_name,
                                std::string content_type, UploadSource source) {
  record({"upload_avatar",
          {std::move(server_id), std::move(token), std::move(file_name), std::move(content_type),
           text(source)}});
}

void FakeSpawner::upload_banner(std::string server_id, std::string token, std::string file_name,
                                std::string content_type, UploadSource source) {
  record({"upload_banner",
          {std::move(server_id), std::move(token), std::move(file_name), std::move(content_type),
           text(source)}});
}

void FakeSpawner::remove_avatar(std::string server_id, std::string token) {
  record({"remove_avatar", {std::move(server_id), std::move(token)}});
}

void FakeSpawner::remove_banner(std::string server_id, std::string token) {
  record({"remove_banner", {std::move(server_id), std::move(token)}});
}

// The last argument is the word "true" or "false", which tells a file to be opened externally from
// one that is not.
void FakeSpawner::fetch_auth_file(std::string server_id, std::string token, std::string file_ref,
                                  std::string media_key, bool open_externally) {
  record({"fetch_auth_file",
          {std::move(server_id), std::move(token), std::move(file_ref), std::move(media_key),
           text(open_externally)}});
}

// Takes no token, so the recorded arguments are one place earlier than in fetch_auth_file: the
// media key is the third here and the fourth there.
void FakeSpawner::fetch_public_image(std::string server_id, std::string image_url,
                                     std::string media_key) {
  record(
      {"fetch_public_image", {std::move(server_id), std::move(image_url), std::move(media_key)}});
}

// A limit of 5 uses is recorded as "5" and an absent one as kNone, so no limit and a limit of 0 do
// not look the same as numbers.
void FakeSpawner::create_invite(std::string server_id, std::optional<std::string> expires_at,
                                std::optional<std::int32_t> max_uses) {
  record({"create_invite",
          {std::move(server_id), text(expires_at),
           max_uses ? std::to_string(*max_uses) : std::string(kNone)}});
}

void FakeSpawner::check_for_update(bool automatic) {
  record({"check_for_update", {text(automatic)}});
}

void FakeSpawner::install_update(UpdateInfo info, std::filesystem::path updates_folder) {
  // Of the update information only the version is recorded, so a test cannot check its other
  // fields through this call. The folder is turned into UTF-8 text and is not touched.
  record({"install_update", {info.version, path_to_utf8(updates_folder)}});
}

// No dialog opens and no files come back. The kind is recorded as the number of its enumerator.
void FakeSpawner::pick_files(FilePickKind kind) {
  record({"pick_files", {std::to_string(static_cast<int>(kind))}});
}

// --- FakeTokenStore ------------------------------------------------------------------------

std::expected<std::optional<std::string>, std::string> FakeTokenStore::load(
    std::string_view server_id) {
  const std::string id(server_id);
  calls.push_back({"load", {id}});
  // An error prepared for the server wins over a token stored for it.
  if (const auto error = load_errors.find(id); error != load_errors.end()) {
    return std::unexpected(error->second);
  }
  if (const auto it = tokens.find(id); it != tokens.end()) {
    return std::optional<std::string>(it->second);
  }
  // A server without a token is a success with an empty optional, which callers can tell from a
  // store that could not be read.
  return std::optional<std::string>{};
}

std::expected<void, std::string> FakeTokenStore::store(std::string_view server_id,
                                                       std::string_view token) {
  calls.push_back({"store", {std::string(server_id), std::string(token)}});
  // The call is recorded first, so a failed attempt is visible too. The error applies to every
  // server and leaves an earlier token in place.
  if (store_error) return std::unexpected(*store_error);
  tokens[std::string(server_id)] = std::string(token);
  return {};
}

std::expected<void, std::string> FakeTokenStore::remove(std::string_view server_id) {
  calls.push_back({"remove", {std::string(server_id)}});
  // On failure the token stays, which lets a test check what the app does when the store refuses.
  // Removing a token that is not there succeeds.
  if (remove_error) return std::unexpected(*remove_error);
  tokens.erase(std::string(server_id));
  return {};
}

// --- FakeLaunchAtLogin ---------------------------------------------------------------------

std::expected<void, std::string> FakeLaunchAtLogin::enable() {
  // The one error blocks both enable and disable and leaves `enabled` as it was. Calls are not
  // recorded here, so the flag is what shows the outcome.
  if (error) return std::unexpected(*error);
  enabled = true;
  return {};
}

std::expected<void, std::string> FakeLaunchAtLogin::disable() {
  if (error) return std::unexpected(*error);
  enabled = false;
  return {};
}

// --- FakeWorld -----------------------------------------------------------------------------

FakeWorld::FakeWorld() : tray(std::make_shared<platform::TrayCommandQueue>()) {
  init.data_dir = "/nonexistent/vessamy-test-data";
  init.tray_available = true;
  // The world and the init data hold the same queue, so a test can reach through `tray` the very
  // queue handed to the app.
  init.tray = tray;
}

FakeWorld::~FakeWorld() = default;

AppPorts FakeWorld::ports() const {
  // The values are matched by position, so their order has to follow AppPorts. A port added there
  // needs its fake at the same place here.
  return AppPorts{engine,          clock,  spawner,   tokens, notifier,       window,
                  settings_writer, opener, clipboard, files,  launch_at_login};
}

// Creates the app on the first call and returns the same one afterwards. Whatever the constructor
// should find in `init` or in the fakes must be set before that first call.
KorvelApp& FakeWorld::start() {
  if (!app) app = std::make_unique<KorvelApp>(init, ports(), events);
  return *app;
}

}  // namespace korvel::desktop::app::fakes
