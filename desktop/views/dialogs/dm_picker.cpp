// The direct-message picker's filter and rows.
#include "desktop/views/dialogs/dm_picker.hpp"

#include "desktop/app/lookups.hpp"
#include "desktop/views/root/element_ids.hpp"
#include "proto/ascii.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

// Whether `text` with A-Z lower-cased contains `query`, folding as it goes rather than
// copying every name on every frame.
bool folded_contains(std::string_view text, std::string_view query) {
  // An empty query passes this check and matches at once in the loop below, even against empty
  // text.
  if (query.size() > text.size()) return false;
  // Tries each start position: for "Hannah" and "nn", starts 0 and 1 fail on the first character
  // and start 2 matches. Only `text` is folded, so a query holding a capital A-Z could never
  // match.
  for (std::size_t start = 0; start + query.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < query.size() && proto::ascii_lower(text[start + i]) == query[i]) ++i;
    if (i == query.size()) return true;
  }
  return false;
}

}  // namespace

std::string dm_query(std::string_view filter_input) {
  return proto::ascii_lower(proto::trim_white_space(filter_input));
}

std::vector<const core::Member*> filter_members_by_query(std::span<const core::Member> members,
                                                         std::string_view query,
                                                         std::string_view your_user_id) {
  std::vector<const core::Member*> kept;
  for (const core::Member& member : members) {
    if (member.user_id == your_user_id) continue;
    // One test joined by "or", so a member matching by both names is still listed once.
    if (folded_contains(member.display_name, query) || folded_contains(member.username, query)) {
      kept.push_back(&member);
    }
  }
  return kept;
}

DmPickerView dm_picker(const app::KorvelApp& app) {
  DmPickerView view;
  view.header = modal_header("Start Direct Message");
  const app::ServerEntry* active = app::active_entry(app);
  // Without a snapshot the picker still has its header and filter input, just no rows.
  if (!active || !active->snapshot) return view;
  const core::ServerSnapshot& snapshot = *active->snapshot;
  // The pointers refer to the snapshot's members and are used only within this call; the rows copy
  // the strings they need.
  const std::vector<const core::Member*> listed = filter_members_by_query(
      snapshot.members, dm_query(app.dm_filter_input), snapshot.your_user_id);
  view.rows.reserve(listed.size());
  for (std::size_t n = 0; n < listed.size(); ++n) {
    DmPickRowView row;
    // The number is the place in the filtered list, so a member's element id can change as the
    // filter does; `user_id` is what identifies the member.
    row.element_id = element_id("dm-pick", n);
    row.user_id = listed[n]->user_id;
    row.display_name = listed[n]->display_name;
    row.handle = "@" + listed[n]->username;
    view.rows.push_back(std::move(row));
  }
  return view;
}

}  // namespace korvel::desktop::views::dialogs
