// The member list's rows from the active snapshot, and the member card on a click.
#include "desktop/ui/binding/nav_members_binding.hpp"

#include <algorithm>
#include <utility>

#include "desktop/app/lookups.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/ui/binding/nav_support.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::ui {
namespace {

using Kind = MemberListRow::Kind;

// QML compares the "kind" role with the binding's RowKind, so the two enums must agree on the
// member's number.
static_assert(static_cast<int>(Kind::Member) ==
              static_cast<int>(MemberListBinding::RowKind::MemberKind));

// Headers and members share one set of roles. A header row answers a member's text role with an
// empty string, not an invalid variant, so a delegate's string property can still take it.
QVariant member_text(const MemberListRow& r, std::string views::nav::MemberRowView::*field) {
  return r.kind == Kind::Member ? qt_variant(r.member.*field) : QVariant(QString());
}

}  // namespace

// Keys identify rows across updates, and their "group:" and "member:" prefixes keep a header from
// colliding with a member. The model becomes a child of the given parent.
KeyedListModel<MemberListRow>* make_member_list_model(QObject* parent) {
  using Row = MemberListRow;
  return new KeyedListModel<Row>(
      [](const Row& row) { return row.key; },
      {
          {"kind", [](const Row& r) { return QVariant(static_cast<int>(r.kind)); }},
          {"key", [](const Row& r) { return qt_variant(r.key); }},
          {"groupIndex", [](const Row& r) { return QVariant(static_cast<int>(r.group_index)); }},
          {"header", [](const Row& r) { return qt_variant(r.header); }},
          {"elementId",
           [](const Row& r) { return member_text(r, &views::nav::MemberRowView::element_id); }},
          {"userId",
           [](const Row& r) { return member_text(r, &views::nav::MemberRowView::user_id); }},
          {"displayName",
           [](const Row& r) { return member_text(r, &views::nav::MemberRowView::display_name); }},
          {"hasNameColor",
           [](const Row& r) {
             // A colour that is set but cannot be read counts as none, so hasNameColor is true
             // only when nameColor is valid.
             return QVariant(r.member.name_color && nav_role_color(*r.member.name_color).isValid());
           }},
          {"nameColor",
           [](const Row& r) {
             return QVariant(r.member.name_color ? nav_role_color(*r.member.name_color) : QColor());
           }},
          {"isBot", [](const Row& r) { return QVariant(r.member.is_bot); }},
          {"statusLine",
           [](const Row& r) {
             return r.member.status_line ? qt_variant(*r.member.status_line) : QVariant(QString());
           }},
          {"rowOpacity",
           [](const Row& r) { return QVariant(static_cast<double>(r.member.opacity)); }},
          {"avatarPath",
           [](const Row& r) {
             return QVariant(r.member.avatar_image ? qt_text(*r.member.avatar_image) : QString());
           }},
          {"initials", [](const Row& r) { return qt_variant(r.initials); }},
          {"avatarColor",
           [](const Row& r) {
             // The colour depends on the user id, not the name, so it stays the same when a member
             // is renamed.
             return QVariant(nav_color(views::chat::avatar_color(r.member.user_id)));
           }},
          {"presenceSlot",
           [](const Row& r) { return QVariant(static_cast<int>(r.member.presence_slot)); }},
      },
      parent);
}

namespace {

// The element id is built from the group number and the place in the group, so it goes stale when
// a row moves; number_rows() puts it right. The key holds neither, so it survives a move.
MemberListRow member_list_row(const views::nav::MemberListEntry& entry, std::size_t group,
                              std::size_t row_in_group, bool offline,
                              const views::nav::NameColourRoles& colours,
                              const views::nav::NavHelpers& helpers) {
  MemberListRow row;
  row.kind = Kind::Member;
  row.key = "member:";
  row.key.append(entry.user_id());
  // A user listed more than once still needs unique keys: the first row of "u7" is "member:u7",
  // and the one with occurrence 1 is "member:u7#1".
  if (entry.occurrence > 0) row.key.append("#").append(std::to_string(entry.occurrence));
  row.group_index = group;
  row.member = views::nav::member_row(entry, group, row_in_group, offline, colours, helpers);
  row.initials = views::chat::name_initials(row.member.display_name);
  return row;
}

// A group's header text for a count of members.
std::string group_header(const MemberListRow& header, std::size_t count) {
  views::nav::MemberGroup group;
  group.label = std::string_view(header.key).substr(std::string_view("group:").size());
  group.members.resize(count);
  return views::nav::member_group_header(group);
}

}  // namespace

std::vector<MemberListRow> member_list_rows(const views::nav::ActiveServer& active,
                                            const views::nav::NavHelpers& helpers) {
  MemberListOrder order;
  return member_list_rows(active, helpers, order);
}

// Besides the rows, this fills the order: for each presence bucket, the members' indexes into the
// snapshot in display order. MemberListRows finds rows by these sizes, so rows and order must come
// from the same build.
std::vector<MemberListRow> member_list_rows(const views::nav::ActiveServer& active,
                                            const views::nav::NavHelpers& helpers,
                                            MemberListOrder& order) {
  // Cleared before the snapshot is tested, so that a missing snapshot gives an empty order along
  // with the empty rows.
  for (std::vector<std::uint32_t>& bucket : order) bucket.clear();
  std::vector<MemberListRow> rows;
  if (active.snapshot == nullptr) return rows;
  const core::ServerSnapshot& snapshot = *active.snapshot;
  const std::vector<views::nav::MemberGroup> groups = views::nav::group_members(snapshot.members);
  const views::nav::NameColourRoles colours(snapshot.roles);
  rows.reserve(snapshot.members.size() + groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const views::nav::MemberGroup& group = groups[g];
    MemberListRow header;
    header.kind = Kind::Header;
    header.key = "group:";
    header.key.append(group.label);
    header.group_index = g;
    header.header = views::nav::member_group_header(group);
    rows.push_back(std::move(header));
    // The bucket is chosen by presence, while g counts just the groups that are present, so the
    // two numbers differ once an earlier bucket is empty.
    std::vector<std::uint32_t>& bucket = order[views::nav::presence_group(group.status)];
    bucket.reserve(group.members.size());
    for (std::size_t r = 0; r < group.members.size(); ++r) {
      const views::nav::MemberListEntry& entry = group.members[r];
      rows.push_back(member_list_row(entry, g, r, group.offline, colours, helpers));
      // The distance from the start of the array is the member's index, which holds because the
      // entries point into this snapshot's own members.
      bucket.push_back(static_cast<std::uint32_t>(entry.member - snapshot.members.data()));
    }
  }
  return rows;
}

void MemberListRows::rebuild(const views::nav::ActiveServer& active,
                             const views::nav::NavHelpers& helpers, bool reset) {
  std::vector<MemberListRow> rows = member_list_rows(active, helpers, order_);
  if (reset) {
    model_->reset(std::move(rows));
  } else {
    model_->update(std::move(rows));
  }
}

void MemberListRows::clear() {
  for (std::vector<std::uint32_t>& bucket : order_) bucket.clear();
  model_->update({});
}

// A bucket with members takes one row for its header and one for each member; an empty one takes
// none. With sizes 2, 0, 3 and 1, bucket 2 starts at row 3 and bucket 3 at row 7.
std::size_t MemberListRows::header_row(std::size_t bucket) const {
  std::size_t row = 0;
  for (std::size_t b = 0; b < bucket; ++b) {
    if (!order_[b].empty()) row += order_[b].size() + 1;
  }
  return row;
}

// Counts the non-empty buckets before this one. With sizes 2, 0, 3 and 1, bucket 2 is group 1.
std::size_t MemberListRows::group_number(std::size_t bucket) const {
  std::size_t group = 0;
  for (std::size_t b = 0; b < bucket; ++b) group += order_[b].empty() ? 0 : 1;
  return group;
}

// Renews the element ids for places first up to, but not including, end. With the header at row 3,
// places 1 to 3 are rows 5 and 6. order_ must already match the model, since the header's row is
// worked out from it.
void MemberListRows::number_rows(std::size_t bucket, std::size_t first, std::size_t end) {
  const std::size_t group = group_number(bucket);
  const std::size_t header = header_row(bucket);
  std::size_t row_in_group = first;
  model_->edit_rows(header + 1 + first, header + 1 + end, {model_->role_of("elementId")},
                    [&](MemberListRow& row) {
                      row.member.element_id = views::element_id("mem", group, row_in_group++);
                    });
}

// Patches the rows in place and brings `members` up to the snapshot's values as it goes. False
// means the caller must rebuild; it can come after some rows have moved, so the old inputs must
// not be kept then.
bool MemberListRows::update(std::vector<core::Member>& members,
                            const views::nav::ActiveServer& active,
                            const views::nav::NavHelpers& helpers) {
  if (active.snapshot == nullptr) return false;
  const std::vector<core::Member>& next = active.snapshot->members;
  if (next.size() != members.size()) return false;
  std::vector<std::uint32_t> changed;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (members[i] == next[i]) continue;
    // Indexes stand for members throughout, so the same user must sit at each index. Exactly
    // kMostChanged changes are still accepted; one more asks for a rebuild.
    if (members[i].user_id != next[i].user_id || changed.size() == kMostChanged) return false;
    changed.push_back(static_cast<std::uint32_t>(i));
  }
  // Every step keeps each group with or without members, so that no header comes or goes
  // and no group's number changes.
  std::array<std::size_t, 4> sizes{};
  // A rehearsal on copied sizes, before any row is touched and in the order the moves will run.
  // From 2, 0, 3 and 1, a move from bucket 0 to 2 gives 1, 0, 4 and 1; a second one out of bucket
  // 0 would empty it and is refused, as is any move into bucket 1.
  for (std::size_t b = 0; b < sizes.size(); ++b) sizes[b] = order_[b].size();
  for (const std::uint32_t i : changed) {
    const std::size_t from = views::nav::presence_group(members[i].status);
    const std::size_t to = views::nav::presence_group(next[i].status);
    if (from == to) continue;
    if (sizes[from] <= 1 || sizes[to] == 0) return false;
    --sizes[from];
    ++sizes[to];
  }

  const views::nav::NameColourRoles colours(active.snapshot->roles);
  // Display order within a group: by name, then in the snapshot's order. `members` holds
  // the values the groups are ordered by, each member's new one from the moment it is placed.
  const auto before = [&members](std::uint32_t a, std::uint32_t b) {
    // Names that compare equal fall back to the index, so no two members tie and the binary search
    // finds a single place.
    if (app::cmp_names_case_insensitive(members[a], members[b])) return true;
    if (app::cmp_names_case_insensitive(members[b], members[a])) return false;
    return a < b;
  };
  for (const std::uint32_t i : changed) {
    const std::size_t from_bucket = views::nav::presence_group(members[i].status);
    std::vector<std::uint32_t>& from = order_[from_bucket];
    const auto at = std::find(from.begin(), from.end(), i);
    if (at == from.end()) return false;  // not the order the rows were built in
    const auto old_place = static_cast<std::size_t>(at - from.begin());
    // Taken while the model still has the old layout. The new row is worked out after the erase
    // and the insert, so it is the position once the row has left its old place.
    const std::size_t old_row = header_row(from_bucket) + 1 + old_place;
    from.erase(at);

    // Must come after the old bucket is read from the old status and before the search, which
    // compares by the values in `members`.
    members[i] = next[i];
    const std::size_t to_bucket = views::nav::presence_group(members[i].status);
    std::vector<std::uint32_t>& to = order_[to_bucket];
    const auto place = std::lower_bound(to.begin(), to.end(), i, before);
    const auto new_place = static_cast<std::size_t>(place - to.begin());
    to.insert(place, i);
    // Example: with sizes 2, 0, 3 and 1, the first member of bucket 0 leaves row 1. Bucket 2's
    // header is then at row 2, and a place at that group's end is row 6.
    const std::size_t new_row = header_row(to_bucket) + 1 + new_place;

    model_->move_row_to(old_row, new_row);
    const MemberListRow& moved = model_->rows()[new_row];
    // The occurrence is carried over from the existing row, so the rebuilt row keeps its key and
    // the model still knows it as the same one.
    const views::nav::MemberListEntry entry{&next[i], moved.member.key_occurrence};
    model_->set_row(new_row, member_list_row(entry, group_number(to_bucket), new_place,
                                             to_bucket == 3, colours, helpers));
    if (from_bucket == to_bucket) {
      // Within one group, only the places between the old and the new one shift. Moving from place
      // 4 to 1 renumbers places 1 to 4.
      number_rows(to_bucket, std::min(old_place, new_place), std::max(old_place, new_place) + 1);
      continue;
    }
    // The old group closes up from the gap onwards; if its last member left, the range is empty.
    // In the new group the moved row already has its id, so numbering starts after it.
    number_rows(from_bucket, old_place, from.size());
    number_rows(to_bucket, new_place + 1, to.size());
    // Both groups' counts changed, so both headers get new text. The row is copied from the model,
    // which keeps its key and group number.
    for (const std::size_t bucket : {from_bucket, to_bucket}) {
      const std::size_t header = header_row(bucket);
      MemberListRow row = model_->rows()[header];
      row.header = group_header(row, order_[bucket].size());
      model_->set_row(header, std::move(row));
    }
  }
  return true;
}

MemberListBinding::MemberListBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      rows_(make_member_list_model(this)),
      list_(rows_) {}

void MemberListBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  const app::ServerEntry* entry = app::active_entry(app);
  // Only the list on screen is kept up to date: the panel shows it in the chat layout while
  // the member sidebar is on and the panel is on its member list.
  const bool shown =
      entry != nullptr && entry->token && entry->snapshot && app.settings.show_member_sidebar &&
      views::nav::right_panel_content(static_cast<std::uint8_t>(app.right_panel_mode)) ==
          views::nav::RightPanelContent::members;
  // Leaves before any signal or model work when nothing the list is built from has changed.
  if (same_inputs(shown, entry, app.loaded_media.size())) return;
  // The old inputs are moved out, not copied, so that a small change can edit their member list in
  // place and hand it back below.
  std::optional<Inputs> before = std::move(built_from_);
  built_from_ = Inputs{};
  QString title;
  if (shown) {
    title = qt_text(views::nav::member_list_title(entry->snapshot->members.size()));
  }
  bool changed_now = assign(drawable_, shown);
  // assign() stands before the || so that it runs even when the first one reported a change; the
  // other way round, the title would not be stored.
  changed_now = assign(title_, title) || changed_now;
  if (changed_now) emit changed();

  const std::string server = shown ? entry->saved.id : std::string();
  if (!shown) {
    list_.clear();
  } else {
    const views::nav::ActiveServer active = nav_active_server(*entry);
    const views::nav::NavHelpers helpers = nav_helpers(app, *entry);
    // A change to a few members of the list on screen moves and changes just their rows;
    // anything else builds the rows again, and another server's list replaces this one.
    const bool same_list = before && before->shown && before->server == server &&
                           before->loaded_media == app.loaded_media.size() &&
                           before->roles == entry->snapshot->roles;
    // Changed roles or newly loaded media can affect any row, through name colours and avatars, so
    // they rule out patching. On success the old inputs hold the new members and serve as the
    // current ones again.
    if (same_list && list_.update(before->members, active, helpers)) {
      built_from_ = std::move(before);
    } else {
      // The model is reset only when one shown server gives way to another. After the list was
      // hidden, shown_server_ is empty and a plain update is enough.
      list_.rebuild(active, helpers, server != shown_server_ && !shown_server_.empty());
      built_from_ = Inputs{true, server, entry->snapshot->members, entry->snapshot->roles,
                           app.loaded_media.size()};
    }
  }
  shown_server_ = server;
}

// A hidden list has no further inputs, so it matches another hidden one without reading the entry,
// which may be null then. The cheap comparisons come before the member and role lists, which are
// compared by value.
bool MemberListBinding::same_inputs(bool shown, const app::ServerEntry* entry,
                                    std::size_t loaded_media) const {
  if (!built_from_ || built_from_->shown != shown) return false;
  if (!shown) return true;
  return built_from_->server == entry->saved.id && built_from_->loaded_media == loaded_media &&
         built_from_->members == entry->snapshot->members &&
         built_from_->roles == entry->snapshot->roles;
}

QString MemberListBinding::bot_badge() const {
  return qt_text(views::nav::kBotBadgeText);
}

void MemberListBinding::openMemberCard(const QString& userId) {
  context_.act([&](app::KorvelApp& a) { app::open_member_actions(a, userId.toStdString()); });
}

}  // namespace korvel::desktop::ui
