// Channel selection, cached messages, page merges, jumps and the sidebar's channel controls.
#include "desktop/app/channels.hpp"

#include <charconv>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desktop/app/lookups.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/search_pins.hpp"

namespace korvel::desktop::app {
namespace {

// An RFC 3339 time as seconds since the epoch and nanoseconds, for ordering messages whose
// position in the held list says nothing.
struct Instant {
  std::int64_t seconds = 0;
  // Fraction of the second, 0 to 999999999. It counts forward from the whole second even before
  // 1970, so the order stays right there too.
  std::int64_t nanos = 0;
  // Compares members in declaration order, so seconds must stay declared before nanos.
  auto operator<=>(const Instant&) const = default;
};

// Reads exactly count digits at the position. The range is checked first, so callers may pass a
// position past the end and get false.
bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    // from_chars would accept a leading minus and stop early at a letter; checking each character
    // first rules out both, so "-1" or "1x" never passes as a two-digit field.
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto* first = text.data() + at;
  return std::from_chars(first, first + count, out).ec == std::errc{};
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d) {
  // Counts years from March, so January and February belong to the year before and a leap day
  // falls at the very end of its year.
  y -= m <= 2 ? 1 : 0;
  // Division rounds toward zero, so negative years are shifted to round down: January of year 0
  // becomes y = -1, which gives era -1 and yoe 399 instead of a negative yoe.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day within the March-based year, from 0: 1 March gives (0 + 2) / 5 + 0 = 0, 1 April gives 155
  // / 5 = 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01 itself: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)"; none for anything else.
std::optional<Instant> parse_instant(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test has to come before the first direct index; from there on every position up to
  // 18 exists.
  if (!read_digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
      !read_digits(text, 5, 2, month) || text[7] != '-' || !read_digits(text, 8, 2, day) ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !read_digits(text, 11, 2, hour) ||
      text[13] != ':' || !read_digits(text, 14, 2, minute) || text[16] != ':' ||
      !read_digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // Second 60 is let through for leap seconds; it counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t nanos = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits past the ninth are still consumed but dropped, so a longer fraction loses precision
      // instead of failing the parse.
      if (digits < 9) {
        nanos = nanos * 10 + (text[at] - '0');
        ++digits;
      }
      ++at;
    }
    if (digits == 0) return std::nullopt;
    // Scales a short fraction to nanoseconds: ".5" is read as 5 with one digit, and eight more
    // factors of ten make it 500000000.
    for (; digits < 9; ++digits) nanos *= 10;
  }
  std::int64_t offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int oh = 0, om = 0;
    if (!read_digits(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !read_digits(text, at + 4, 2, om)) {
      return std::nullopt;
    }
    // The offset is how far local time runs ahead of UTC, so it is subtracted below:
    // 12:00:00+02:00 has offset 7200 and becomes 10:00:00 UTC. That makes times written with
    // different offsets comparable.
    offset = (text[at] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the zone makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  const std::int64_t seconds =
      days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  return Instant{seconds, nanos};
}

// The held messages that came after the page's newest message: those after it in the held
// list when it is held, else those whose time is later.
std::vector<core::Message> held_after(std::vector<core::Message>& held,
                                      const core::Message& newest) {
  // Messages are moved out of held, which leaves emptied elements behind; the caller must not use
  // the list afterwards.
  std::vector<core::Message> after;
  // Searches from the end. With 4, 5, 6, 7 held and a page ending at 5, it stops at 5 and returns
  // 6 and 7 in their held order, without reading any time.
  for (std::size_t i = held.size(); i-- > 0;) {
    if (held[i].id == newest.id) {
      for (std::size_t j = i + 1; j < held.size(); ++j) after.push_back(std::move(held[j]));
      return after;
    }
  }
  const auto page_time = parse_instant(newest.timestamp);
  // With no readable time on the page's newest message nothing can be ordered against it, so no
  // held message is carried over.
  if (!page_time) return after;
  for (auto& message : held) {
    const auto time = parse_instant(message.timestamp);
    // Strictly later: a held message with the same time as the page's newest, or with an
    // unreadable one, is left out.
    if (time && *time > *page_time) after.push_back(std::move(message));
  }
  return after;
}

void replace_with_page(ChannelTimeline& timeline, core::MessagePage& page) {
  // The old list is set aside before the page takes its place, since the messages to carry over
  // are picked from it below.
  std::vector<core::Message> held = std::move(timeline.messages);
  timeline.has_more = page.has_more;
  // A page that does not say whether newer messages follow counts as reaching the present.
  timeline.detached = page.has_more_after.value_or(false);
  timeline.messages = std::move(page.messages);
  // A page that reaches the present can be older than messages the engine delivered while
  // the reply was on its way; those would otherwise vanish from the view.
  if (timeline.detached || timeline.messages.empty() || held.empty()) return;
  std::vector<core::Message> arrived = held_after(held, timeline.messages.back());
  if (arrived.empty()) return;
  // Needed for the comparison by time, which can pick a held message that the page also contains.
  // The set holds views into the ids in timeline.messages, so that list must not grow while the
  // set is in use; the survivors are gathered in kept first and appended after the last lookup.
  std::unordered_set<std::string_view> in_page;
  in_page.reserve(timeline.messages.size());
  for (const auto& message : timeline.messages) in_page.insert(message.id);
  std::vector<core::Message> kept;
  for (auto& message : arrived) {
    if (!in_page.contains(message.id)) kept.push_back(std::move(message));
  }
  for (auto& message : kept) timeline.messages.push_back(std::move(message));
}

void prepend_older(ChannelTimeline& timeline, core::MessagePage& page) {
  std::vector<core::Message>& held = timeline.messages;
  // The page's ids not held yet: one pass over the held messages against the page's few,
  // without a set of every held id.
  std::unordered_set<std::string_view> fresh;
  fresh.reserve(page.messages.size());
  for (const auto& message : page.messages) fresh.insert(message.id);
  // Ids already held are struck from the set, and the scan ends once none is left. With 48, 49, 50
  // in the page and 50 the oldest held, 48 and 49 remain and are put in front.
  for (const auto& message : held) {
    if (fresh.erase(message.id) > 0 && fresh.empty()) break;
  }
  // The set views the ids inside page.messages, so each id must be erased before its message is
  // moved away; the loop's condition does that. A second copy within the page then finds no entry
  // and is skipped.
  std::vector<core::Message> taken;
  taken.reserve(fresh.size());
  for (auto& message : page.messages) {
    // Taken once, at its first place in the page.
    if (fresh.erase(message.id) > 0) taken.push_back(std::move(message));
  }
  // In place while the list has room; growing doubles it, so paging further back mostly
  // shifts the held messages instead of moving them to new memory each time.
  held.insert(held.begin(), std::make_move_iterator(taken.begin()),
              std::make_move_iterator(taken.end()));
  // Only the older end moves, so detached stays as it was.
  timeline.has_more = page.has_more;
}

}  // namespace

void app_mark_channel_read(EnginePort& engine, std::string_view server_id,
                           std::string_view channel_id, std::string_view message_id) {
  static_cast<void>(engine.mark_channel_read(server_id, channel_id, message_id));
}

void clear_channel_composing_state(KorvelApp& app) {
  app.channel_menu_for.reset();
  app.reaction_picker_for.reset();
  app.reply_target.reset();
  app.editing_message_id.reset();
  app.composer_attachments.clear();
}

void select_channel(KorvelApp& app, std::string_view channel_id_in) {
  if (!app.active_server_id) return;
  // The id may be a view into the state changed below.
  const std::string channel_id(channel_id_in);
  const std::string server_id = *app.active_server_id;
  if (ServerEntry* entry = find_server_entry(app.servers, server_id)) {
    // Stored before the calls further down that receive just the app, such as the pinned list and
    // the media request, so that they run with the new selection in place.
    entry->selected_channel_id = channel_id;
    entry->mention_counts.erase(channel_id);
    if (entry->snapshot) {
      for (auto& channel : entry->snapshot->channels) {
        if (channel.id == channel_id) {
          // Cleared in the local snapshot at once, without waiting for the engine. An id belongs
          // to a channel or a conversation, so both lists are searched.
          channel.unread_count = 0;
          break;
        }
      }
      for (auto& dm : entry->snapshot->dms) {
        if (dm.channel_id == channel_id) {
          dm.unread_count = 0;
          break;
        }
      }
    }
  }
  app.settings.last_channel_by_server[server_id] = channel_id;
  static_cast<void>(app.ports.settings->save(app.settings));

  clear_channel_composing_state(app);
  // Has to come before marking read: the newest held message may only be there once the cache has
  // filled the timeline.
  load_cached_messages(app, server_id, channel_id);

  if (const ServerEntry* entry = find_server_entry(app.servers, server_id)) {
    // With nothing held there is no message id to mark up to, so nothing is marked here.
    if (const auto t = entry->timelines.find(channel_id);
        t != entry->timelines.end() && !t->second.messages.empty()) {
      app_mark_channel_read(*app.ports.engine, server_id, channel_id, t->second.messages.back().id);
    }
  }
  if (app.right_panel_mode == RightPanelMode::Pinned) fetch_pinned_messages(app);
  request_visible_media(app);
  app.scroll_to_bottom_pending = true;
  app.focus_request = FocusTarget::Composer;
  app.mark_changed();
}

void restore_last_channel(KorvelApp& app, std::string_view server_id) {
  std::optional<std::string> remembered;
  if (const auto it = app.settings.last_channel_by_server.find(std::string(server_id));
      it != app.settings.last_channel_by_server.end()) {
    remembered = it->second;
  }
  ServerEntry* entry = find_server_entry(app.servers, server_id);
  if (entry == nullptr || !entry->snapshot) return;
  const auto& snapshot = *entry->snapshot;
  // Views into the snapshot's ids, valid as long as the snapshot is left alone; the set is used
  // only to make the choice below.
  std::unordered_set<std::string_view> ids;
  ids.reserve(snapshot.channels.size() + snapshot.dms.size());
  for (const auto& channel : snapshot.channels) ids.insert(channel.id);
  for (const auto& dm : snapshot.dms) ids.insert(dm.channel_id);

  std::optional<std::string> chosen;
  // A selection that is still valid wins over the remembered channel, so a new snapshot does not
  // move the user.
  if (entry->selected_channel_id && ids.contains(*entry->selected_channel_id)) {
    chosen = entry->selected_channel_id;
  } else {
    if (remembered && ids.contains(*remembered)) {
      chosen = remembered;
    } else if (!snapshot.channels.empty()) {
      // Reached when the remembered channel is gone or was never set: with c7 remembered and only
      // c1 and c2 in the snapshot, c1 opens. The settings still say c7, so it can be chosen again
      // on a later restore.
      chosen = snapshot.channels.front().id;
    } else if (!snapshot.dms.empty()) {
      chosen = snapshot.dms.front().channel_id;
    }
    // Also stores none when the snapshot has no channel or conversation, which drops a selection
    // that no longer exists.
    entry->selected_channel_id = chosen;
  }
  if (!chosen) return;
  load_cached_messages(app, server_id, *chosen);
  // A restored timeline opens at its newest message, as a freshly selected one does.
  if (is_active_server(app, server_id) && !entry->timelines[*chosen].messages.empty()) {
    app.scroll_to_bottom_pending = true;
  }
}

void load_cached_messages(KorvelApp& app, std::string_view server_id, std::string_view channel_id) {
  if (is_active_server(app, server_id)) {
    static_cast<void>(app.ports.engine->set_active_channel(server_id, channel_id));
  }
  ServerEntry* entry = find_server_entry(app.servers, server_id);
  if (entry == nullptr) return;
  // Creates the timeline on first use, so callers can rely on it existing afterwards if the server
  // entry does.
  ChannelTimeline& timeline = entry->timelines[std::string(channel_id)];
  // A timeline that holds messages keeps them, so the cache is read (on the UI thread) only
  // when it can fill one; a failed read counts as an empty cache.
  if (timeline.messages.empty()) {
    if (auto cached = app.ports.engine->query_cached_messages(server_id, channel_id, kPageSize)) {
      timeline.messages = std::move(*cached);
    }
  }
  // Cached messages do not set page_loaded, so a timeline filled from the cache still asks for the
  // newest page. Once a page has been merged, reopening the channel sends no further request from
  // here.
  if (!timeline.page_loaded && !timeline.loading_older &&
      entry->connection_state == core::ConnectionState::Connected) {
    // Set before the request starts, so a second call made before the reply is merged does not
    // fetch the same page again. Despite its name, the flag covers pages of every kind.
    timeline.loading_older = true;
    app.ports.spawner->fetch_messages(std::string(server_id), std::string(channel_id), std::nullopt,
                                      std::nullopt, std::nullopt, kPageSize,
                                      MessagePageKind::Latest);
  }
}

void merge_messages_page(ServerEntry& entry, core::MessagePage page, MessagePageKind kind) {
  // Found by the page's own channel, not the selected one, so a reply that arrives after the user
  // has moved on still lands in the right timeline.
  ChannelTimeline& timeline = entry.timelines[page.channel_id];
  timeline.loading_older = false;
  timeline.page_loaded = true;
  if (kind == MessagePageKind::Older) {
    prepend_older(timeline, page);
  } else {
    replace_with_page(timeline, page);
  }
}

void highlight_message(KorvelApp& app, std::string_view message_id) {
  app.highlighted_message = std::string(message_id);
  // Uses the monotonic clock, so a change of the system time neither shortens nor prolongs the
  // highlight.
  app.highlight_expires_at = app.ports.clock->monotonic_now() + kHighlightDuration;
}

void jump_to_message(KorvelApp& app, std::string_view channel_id_in,
                     std::string_view message_id_in) {
  if (!app.active_server_id) return;
  // The ids may be views into the state changed below.
  const std::string channel_id(channel_id_in);
  const std::string message_id(message_id_in);
  const std::string server_id = *app.active_server_id;
  ServerEntry* entry = find_server_entry(app.servers, server_id);
  // Only the selected channel is searched for a held copy. A message of another channel is fetched
  // even if that channel's timeline already holds it.
  if (entry != nullptr && entry->selected_channel_id == channel_id) {
    if (const auto t = entry->timelines.find(channel_id); t != entry->timelines.end()) {
      const auto& messages = t->second.messages;
      for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].id == message_id) {
          highlight_message(app, message_id);
          app.timeline_scroll.scroll_to_index(i);
          app.mark_changed();
          return;
        }
      }
    }
  }
  if (entry != nullptr) {
    // The reply target names a message of the channel being left; a send in the new one
    // must not answer it.
    if (entry->selected_channel_id != channel_id) app.reply_target.reset();
    entry->selected_channel_id = channel_id;
    // Keeps load_cached_messages from requesting the newest page and load_older_messages_action
    // from paging back before the reply; a Latest page merged after this one would replace the
    // messages around the target.
    entry->timelines[channel_id].loading_older = true;
  }
  static_cast<void>(app.ports.engine->set_active_channel(server_id, channel_id));
  app.ports.spawner->fetch_messages(server_id, channel_id, std::nullopt, message_id, message_id,
                                    kPageSize, MessagePageKind::Around);
  app.mark_changed();
}

void jump_to_reported_message_action(KorvelApp& app, std::string_view channel_id,
                                     std::string_view message_id) {
  // The ids may come from the report list of the dialog closed here.
  const std::string channel(channel_id);
  const std::string message(message_id);
  app.modal = modal::None{};
  jump_to_message(app, channel, message);
  // jump_to_message returns without a redraw when no server is active, yet the dialog has closed
  // and that must show.
  app.mark_changed();
}

void jump_to_present_action(KorvelApp& app) {
  ServerEntry* entry = active_entry(app);
  if (entry == nullptr || !entry->selected_channel_id) return;
  const std::string channel_id = *entry->selected_channel_id;
  if (const auto t = entry->timelines.find(channel_id); t != entry->timelines.end()) {
    t->second.loading_older = true;
  }
  // Merged as a Latest page, the reply replaces the held messages and sets detached anew, which
  // brings a view left in the past by a jump back to the present.
  app.ports.spawner->fetch_messages(entry->saved.id, channel_id, std::nullopt, std::nullopt,
                                    std::nullopt, kPageSize, MessagePageKind::Latest);
  app.mark_changed();
}

void load_older_messages_action(KorvelApp& app) {
  ServerEntry* entry = active_entry(app);
  if (entry == nullptr || !entry->selected_channel_id) return;
  const std::string channel_id = *entry->selected_channel_id;
  const auto t = entry->timelines.find(channel_id);
  if (t == entry->timelines.end()) return;
  ChannelTimeline& timeline = t->second;
  // The loading check stops a second press from asking for the same page twice, as the oldest held
  // id has not changed yet. The emptiness check also guards the front() call below.
  if (timeline.loading_older || !timeline.has_more || timeline.messages.empty()) return;
  timeline.loading_older = true;
  app.ports.spawner->fetch_messages(entry->saved.id, channel_id, timeline.messages.front().id,
                                    std::nullopt, std::nullopt, kPageSize, MessagePageKind::Older);
  app.mark_changed();
}

void toggle_category_collapsed(KorvelApp& app, std::string_view collapse_key) {
  const std::string key(collapse_key);
  // erase returns how many keys it removed; zero means the section was expanded, so the key is
  // added to collapse it.
  if (!app.settings.collapsed_categories.erase(key)) app.settings.collapsed_categories.insert(key);
  static_cast<void>(app.ports.settings->save(app.settings));
  app.mark_changed();
}

void set_notification_level_action(KorvelApp& app, std::string_view channel_id,
                                   std::string_view level) {
  app.channel_menu_for.reset();
  if (!app.active_server_id) return;
  const std::string server_id = *app.active_server_id;
  const auto set = app.ports.engine->set_notification_pref(server_id, channel_id, level);
  // The local copy follows only after the engine has accepted, so after a refusal the views keep
  // showing the previous level.
  if (set) {
    ServerEntry* entry = find_server_entry(app.servers, server_id);
    if (entry != nullptr && entry->snapshot) {
      for (auto& channel : entry->snapshot->channels) {
        if (channel.id == channel_id) {
          channel.notification_level = std::string(level);
          break;
        }
      }
      for (auto& dm : entry->snapshot->dms) {
        if (dm.channel_id == channel_id) {
          dm.notification_level = std::string(level);
          break;
        }
      }
    }
  } else {
    set_status_notice(app, operation_error_text(set.error()), NoticeKind::Error);
  }
  app.mark_changed();
}

void close_dm_action(KorvelApp& app, std::string_view channel_id) {
  if (app.active_server_id) {
    const auto closed = app.ports.engine->close_dm(*app.active_server_id, channel_id);
    if (!closed) set_status_notice(app, operation_error_text(closed.error()), NoticeKind::Error);
  }
  app.mark_changed();
}

}  // namespace korvel::desktop::app
