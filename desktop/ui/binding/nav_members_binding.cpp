// The member list's rows from the active snapshot, and the member card on a click.
#include "desktop/ui/binding/nav_members_binding.hpp"

#include <utility>

#include "desktop/app/lookups.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/ui/binding/nav_support.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::ui {
namespace {

using Kind = MemberListRow::Kind;

static_assert(static_cast<int>(Kind::Member) ==
              static_cast<int>(MemberListBinding::RowKind::MemberKind));

QVariant member_text(const MemberListRow& r, std::string views::nav::MemberRowView::*field) {
  return r.kind == Kind::Member ? qt_variant(r.member.*field) : QVariant(QString());
}

}  // namespace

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
             return QVariant(nav_color(views::chat::avatar_color(r.member.user_id)));
           }},
          {"presenceSlot",
           [](const Row& r) { return QVariant(static_cast<int>(r.member.presence_slot)); }},
      },
      parent);
}

std::vector<MemberListRow> member_list_rows(const views::nav::ActiveServer& active,
                                            const views::nav::NavHelpers& helpers) {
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
    for (std::size_t r = 0; r < group.members.size(); ++r) {
      const views::nav::MemberListEntry& entry = group.members[r];
      MemberListRow row;
      row.kind = Kind::Member;
      row.key = "member:";
      row.key.append(entry.user_id());
      if (entry.occurrence > 0) row.key.append("#").append(std::to_string(entry.occurrence));
      row.group_index = g;
      row.member = views::nav::member_row(entry, g, r, group.offline, colours, helpers);
      row.initials = views::chat::name_initials(row.member.display_name);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

MemberListBinding::MemberListBinding(BindingContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), rows_(make_member_list_model(this)) {}

void MemberListBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  const app::ServerEntry* entry = app::active_entry(app);
  // Only the list on screen is kept up to date: the panel shows it in the chat layout while
  // the member sidebar is on and the panel is on its member list.
  const bool shown =
      entry != nullptr && entry->token && entry->snapshot && app.settings.show_member_sidebar &&
      views::nav::right_panel_content(static_cast<std::uint8_t>(app.right_panel_mode)) ==
          views::nav::RightPanelContent::members;
  if (same_inputs(shown, entry, app.loaded_media.size())) return;
  if (shown) {
    built_from_ = Inputs{true, entry->saved.id, entry->snapshot->members, entry->snapshot->roles,
                         app.loaded_media.size()};
  } else {
    built_from_ = Inputs{};
  }
  std::vector<MemberListRow> rows;
  QString title;
  if (shown) {
    const views::nav::ActiveServer active = nav_active_server(*entry);
    rows = member_list_rows(active, nav_helpers(app, *entry));
    title = qt_text(views::nav::member_list_title(entry->snapshot->members.size()));
  }
  bool changed_now = assign(drawable_, shown);
  changed_now = assign(title_, title) || changed_now;
  if (changed_now) emit changed();

  const std::string server = shown ? entry->saved.id : std::string();
  if (server != shown_server_ && !server.empty() && !shown_server_.empty()) {
    rows_->reset(std::move(rows));
  } else {
    rows_->update(std::move(rows));
  }
  shown_server_ = server;
}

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
