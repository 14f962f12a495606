// Building the channel sidebar from the active server's snapshot in one pass over it.
#include "desktop/views/nav/channel_sidebar.hpp"

#include <algorithm>
#include <unordered_map>

namespace korvel::desktop::views::nav {

// Builds the whole sidebar view from the active server's snapshot. channel_sidebar derives the
// permission flags, orders the categories, sorts the channels into them in one pass, and then adds
// direct messages, the call bar, the status menu and the user card. The row and section builders
// it calls live with the channel rows; the functions here choose what they are given. Many
// intermediate results are pointers or views into the snapshot, so it must stay unchanged while
// the view is being built.
bool can_manage_channels(const core::RolePermissions& permissions) {
  return permissions.administrator || permissions.manage_channels;
}

// One of these four rights is enough. manage_channels is not among them, so a member with that
// right alone gets the channel buttons but no management button.
bool can_open_server_settings(const core::RolePermissions& permissions) {
  return permissions.administrator || permissions.manage_roles || permissions.create_invites ||
         permissions.ban_members;
}

// Sorts pointers into the caller's span, which must outlive the result. The sort is stable, so
// categories with equal positions keep their snapshot order: A at 2, B at 1 and C at 1 come out as
// B, C, A.
std::vector<const core::Category*> sorted_categories(std::span<const core::Category> categories) {
  std::vector<const core::Category*> sorted;
  sorted.reserve(categories.size());
  for (const core::Category& category : categories) sorted.push_back(&category);
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const core::Category* a, const core::Category* b) { return a->position < b->position; });
  return sorted;
}

// A channel counts as uncategorised when it has no category id or when its id matches no category,
// so a channel pointing at an unknown category is still listed. channel_sidebar applies the same
// rule in its own pass.
std::vector<const core::Channel*> uncategorised_channels(const core::ServerSnapshot& snapshot) {
  std::vector<const core::Channel*> out;
  for (const core::Channel& channel : snapshot.channels) {
    const bool known =
        channel.category_id && std::any_of(snapshot.categories.begin(), snapshot.categories.end(),
                                           [&](const core::Category& category) {
                                             return category.id == *channel.category_id;
                                           });
    if (!known) out.push_back(&channel);
  }
  return out;
}

const core::Member* own_member(const core::ServerSnapshot& snapshot) {
  for (const core::Member& member : snapshot.members) {
    if (member.user_id == snapshot.your_user_id) return &member;
  }
  return nullptr;
}

// Looks twice: first for a call with participants in the selected channel, then for the first call
// anywhere that has participants. With calls in A and B and B selected, B is returned; with C
// selected, which has no call, A is. Calls without participants are skipped both times.
const core::CallState* shown_call(std::span<const core::CallState> calls,
                                  std::optional<std::string_view> selected_channel_id) {
  if (selected_channel_id) {
    for (const core::CallState& call : calls) {
      if (call.channel_id == *selected_channel_id && !call.participants.empty()) return &call;
    }
  }
  for (const core::CallState& call : calls) {
    if (!call.participants.empty()) return &call;
  }
  return nullptr;
}

// A channel titled "general" gives "#general" and a direct message titled "Ann" gives "@Ann";
// without a title the text is "Voice".
std::string call_location_text(const std::optional<ChannelTitle>& title) {
  if (!title) return "Voice";
  return (title->is_dm ? "@" : "#") + title->text;
}

// The snapshot's banner wins and the saved one is only a fallback. The result is a view, so it is
// valid only as long as whichever source it came from.
std::optional<std::string_view> banner_url(const core::ServerSnapshot& snapshot,
                                           std::optional<std::string_view> saved_banner_url) {
  if (snapshot.banner_url) return *snapshot.banner_url;
  return saved_banner_url;
}

StatusMenuView status_menu() {
  using core::UserStatus;
  StatusMenuView menu;
  menu.items = {{
      {"st-online", "Online", UserStatus::Online, presence_slot(UserStatus::Online)},
      {"st-idle", "Idle", UserStatus::Idle, presence_slot(UserStatus::Idle)},
      {"st-dnd", "Do Not Disturb", UserStatus::DoNotDisturb,
       presence_slot(UserStatus::DoNotDisturb)},
      {"st-offline", "Invisible", UserStatus::Offline, presence_slot(UserStatus::Offline)},
  }};
  return menu;
}

namespace {

// Yields no path when there is no URL or no helper is set, so callers can pass optional URLs
// straight through.
std::optional<std::string> loaded(const NavHelpers& helpers, std::optional<std::string_view> url) {
  if (!url || !helpers.loaded_media_path) return std::nullopt;
  return helpers.loaded_media_path(*url);
}

UserCardView user_card(const core::ServerSnapshot& snapshot, const NavHelpers& helpers) {
  UserCardView card;
  const core::Member* own = own_member(snapshot);
  // Taken from the snapshot and not from the member record, so the avatar colour stays tied to the
  // user id even when the user is not in the member list.
  card.avatar.color_id = snapshot.your_user_id;
  if (own != nullptr) {
    card.shown_name = own->display_name;
    card.handle = "@" + own->username;
    card.presence_slot = presence_slot(own->status);
    card.avatar.image_path = loaded(helpers, optional_view(own->avatar_url));
  } else {
    card.shown_name = "Account";
  }
  // Set after both branches because it copies the name they settle on, which is "Account" when the
  // own member was not found.
  card.avatar.initials_of = card.shown_name;
  return card;
}

// Dereferences the snapshot without a test, so it must be called only after channel_sidebar has
// returned early for a null one.
std::optional<CallBarView> call_bar(const ActiveServer& active, const NavHelpers& helpers) {
  const core::CallState* call = shown_call(active.snapshot->calls, active.selected_channel_id);
  if (call == nullptr) return std::nullopt;
  CallBarView bar;
  bar.channel_id = call->channel_id;
  bar.location = call_location_text(helpers.channel_title ? helpers.channel_title(call->channel_id)
                                                          : std::nullopt);
  bar.live_text = "Live in " + bar.location;
  bar.count_text = std::to_string(call->participants.size()) + " in call";
  // The list is cut at the limit, while count_text above uses the full size, so the bar can report
  // more people than it names.
  bar.participants = participant_lines(call->participants, kCallBarParticipantLimit);
  return bar;
}

}  // namespace

SidebarView channel_sidebar(const ActiveServer* active, const NavUiState& ui,
                            const NavHelpers& helpers) {
  SidebarView view;
  // Without a server or snapshot the default view is returned before drawable is set to true.
  // Everything below relies on both pointers being non-null.
  if (active == nullptr || active->snapshot == nullptr) return view;
  const core::ServerSnapshot& snapshot = *active->snapshot;
  view.drawable = true;
  view.server_name = snapshot.server_name;
  const bool manage = can_manage_channels(snapshot.effective_permissions);
  view.show_new_category_button = manage;
  view.show_new_channel_button = manage;
  view.show_management_button = can_open_server_settings(snapshot.effective_permissions);
  view.banner_path = loaded(helpers, banner_url(snapshot, active->saved_banner_url));

  // One pass sorts the channels into their sections: a category id may (against the
  // server's rules) name several categories, and each of them lists the channel.
  const std::vector<const core::Category*> categories = sorted_categories(snapshot.categories);
  // The keys are views of the category ids inside the snapshot, so no strings are copied. The
  // values are indexes into the sorted list, not into snapshot.categories.
  std::unordered_map<std::string_view, std::vector<std::size_t>> sections_of;
  sections_of.reserve(categories.size());
  for (std::size_t i = 0; i < categories.size(); ++i) sections_of[categories[i]->id].push_back(i);
  std::vector<std::vector<const core::Channel*>> channels_of(categories.size());
  std::vector<const core::Channel*> uncategorised;
  for (const core::Channel& channel : snapshot.channels) {
    const auto it =
        channel.category_id ? sections_of.find(*channel.category_id) : sections_of.end();
    // Covers both a channel without a category id and one whose id is unknown, because the lookup
    // above yields end() in either case.
    if (it == sections_of.end()) {
      uncategorised.push_back(&channel);
      continue;
    }
    // If sorted categories 0 and 2 share an id, the channel is added to both lists; the rows still
    // get distinct keys because those contain the section index.
    for (const std::size_t section : it->second) channels_of[section].push_back(&channel);
  }

  view.uncategorised.reserve(uncategorised.size());
  for (std::size_t i = 0; i < uncategorised.size(); ++i) {
    view.uncategorised.push_back(
        channel_row(*uncategorised[i], uncategorised_row_key(i), *active, ui, manage));
  }
  view.categories.reserve(categories.size());
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // The same index selects the category and its channel list and goes into the element ids, so
    // both vectors must keep the sorted order. Reordering categories therefore changes their rows'
    // ids.
    view.categories.push_back(
        category_section(i, *categories[i], channels_of[i], *active, ui, manage));
  }

  view.dm_section.collapse_key = dm_collapse_key(active->server_id);
  view.dm_section.collapsed = ui.collapsed_categories != nullptr &&
                              ui.collapsed_categories->contains(view.dm_section.collapse_key);
  view.dm_section.chevron_icon = chevron_icon(view.dm_section.collapsed);
  // Rows are built only for an open section; a collapsed one keeps just its key, chevron and flag.
  if (!view.dm_section.collapsed) {
    view.dm_section.rows.reserve(snapshot.dms.size());
    for (std::size_t i = 0; i < snapshot.dms.size(); ++i) {
      view.dm_section.rows.push_back(dm_row(i, snapshot.dms[i], *active, helpers));
    }
  }

  view.call_bar = call_bar(*active, helpers);
  if (ui.status_menu_open) view.status_menu = status_menu();
  view.user_card = user_card(snapshot, helpers);
  return view;
}

}  // namespace korvel::desktop::views::nav
