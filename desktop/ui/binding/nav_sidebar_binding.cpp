// The channel sidebar's rows and properties from the active server, and its controls.
#include "desktop/ui/binding/nav_sidebar_binding.hpp"

#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>

#include "desktop/app/channels.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/search_pins.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/app/settings_actions.hpp"
#include "desktop/ui/binding/nav_support.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::ui {
namespace {

using Kind = SidebarRow::Kind;

// The "kind" role sends SidebarRow::Kind as a plain int, which QML compares with RowKind.
// Inserting a kind before Dm in only one of the enums stops the build here.
static_assert(static_cast<int>(Kind::Dm) ==
              static_cast<int>(ChannelSidebarBinding::RowKind::DmKind));

QVariant slot_of(views::PaletteSlot slot) {
  return QVariant(static_cast<int>(slot));
}

// Nothing and an empty text look the same to QML: both arrive as "", so a delegate can test for
// the empty string alone.
QVariant optional_text(const std::optional<std::string>& text) {
  return text ? qt_variant(*text) : QVariant(QString());
}

// Each kind of row keeps its id in a different part of SidebarRow. The switch has no default, so
// compilers that check enum switches can point out a newly added kind; the return after it serves
// only values outside the enum.
QVariant element_id_of(const SidebarRow& r) {
  switch (r.kind) {
    case Kind::Channel:
      return qt_variant(r.channel.element_id);
    case Kind::Category:
      return qt_variant(r.category.header_id);
    case Kind::DmHeader:
      return qt_variant(r.dm_section.header_id);
    case Kind::Dm:
      return qt_variant(r.dm.element_id);
  }
  return {};
}

// Headers answer with an empty string. A role is defined for the whole model, not per kind, so
// this and the functions below give rows without the value a default of the same type.
QVariant channel_id_of(const SidebarRow& r) {
  if (r.kind == Kind::Channel) return qt_variant(r.channel.channel_id);
  if (r.kind == Kind::Dm) return qt_variant(r.dm.channel_id);
  return QVariant(QString());
}

QVariant selected_of(const SidebarRow& r) {
  if (r.kind == Kind::Channel) return QVariant(r.channel.selected);
  if (r.kind == Kind::Dm) return QVariant(r.dm.selected);
  return QVariant(false);
}

QVariant text_slot_of(const SidebarRow& r) {
  if (r.kind == Kind::Channel) return slot_of(r.channel.text_slot);
  if (r.kind == Kind::Dm) return slot_of(r.dm.text_slot);
  // Category and direct message headers have no text slot of their own here and take the dim one.
  return slot_of(views::PaletteSlot::text_dim);
}

QVariant unread_pill_of(const SidebarRow& r) {
  if (r.kind == Kind::Channel) return optional_text(r.channel.unread_pill);
  if (r.kind == Kind::Dm) return optional_text(r.dm.unread_pill);
  return QVariant(QString());
}

QVariant title_of(const SidebarRow& r) {
  if (r.kind == Kind::Category) return qt_variant(r.category.title);
  if (r.kind == Kind::Dm) return qt_variant(r.dm.title);
  if (r.kind == Kind::DmHeader) return qt_variant(r.dm_section.title);
  return QVariant(QString());
}

// Both kinds of header hand out their key through this one role, and toggleCollapsed() accepts
// either, so QML needs no case for the direct message section.
QVariant collapse_key_of(const SidebarRow& r) {
  if (r.kind == Kind::Category) return qt_variant(r.category.collapse_key);
  if (r.kind == Kind::DmHeader) return qt_variant(r.dm_section.collapse_key);
  return QVariant(QString());
}

QVariant collapsed_of(const SidebarRow& r) {
  if (r.kind == Kind::Category) return QVariant(r.category.collapsed);
  if (r.kind == Kind::DmHeader) return QVariant(r.dm_section.collapsed);
  return QVariant(false);
}

QVariant chevron_of(const SidebarRow& r) {
  if (r.kind == Kind::Category) return QVariant(nav_icon_name(r.category.chevron_icon));
  if (r.kind == Kind::DmHeader) return QVariant(nav_icon_name(r.dm_section.chevron_icon));
  return QVariant(QString());
}

// The list is empty for any row but a channel with its menu present, which is also what the
// "menuOpen" role reports.
QVariant menu_levels_of(const SidebarRow& r) {
  QVariantList levels;
  if (r.kind != Kind::Channel || !r.channel.menu) return levels;
  for (const views::nav::NotificationLevelItemView& item : r.channel.menu->levels) {
    levels.push_back(QVariantMap{{"elementId", qt_text(item.element_id)},
                                 {"label", qt_text(item.label)},
                                 {"level", qt_text(item.level)},
                                 {"marked", item.marked}});
  }
  return levels;
}

// Takes the wanted field as a pointer to member, so the join, edit and delete ids share one check.
// The optional menu must be tested before it is dereferenced; a channel without a menu gives "".
QVariant menu_text(const SidebarRow& r, std::string views::nav::ChannelMenuView::*field) {
  if (r.kind != Kind::Channel || !r.channel.menu) return QVariant(QString());
  return qt_variant((*r.channel.menu).*field);
}

KeyedListModel<SidebarRow>* make_rows(QObject* parent) {
  // Several roles read row.channel, row.category or row.dm without looking at the kind. On a row
  // of another kind that part is default-constructed, so they return its default values, and a
  // delegate should use only the roles that belong to its kind.
  return new KeyedListModel<SidebarRow>(
      [](const SidebarRow& row) { return row.key; },
      {
          {"kind", [](const SidebarRow& r) { return QVariant(static_cast<int>(r.kind)); }},
          {"elementId", element_id_of},
          {"channelId", channel_id_of},
          {"name", [](const SidebarRow& r) { return qt_variant(r.channel.channel_name); }},
          {"icon", [](const SidebarRow& r) { return QVariant(nav_icon_name(r.channel.icon)); }},
          {"selected", selected_of},
          {"muted", [](const SidebarRow& r) { return QVariant(r.channel.muted); }},
          {"textSlot", text_slot_of},
          {"livePill", [](const SidebarRow& r) { return optional_text(r.channel.live_pill); }},
          {"mentionPill",
           [](const SidebarRow& r) { return optional_text(r.channel.mention_pill); }},
          {"unreadPill", unread_pill_of},
          {"participants",
           [](const SidebarRow& r) {
             return QVariant(nav_string_list(r.channel.call_participants));
           }},
          {"menuOpen", [](const SidebarRow& r) { return QVariant(r.channel.menu.has_value()); }},
          {"menuButtonId",
           [](const SidebarRow& r) { return qt_variant(r.channel.menu_button_id); }},
          {"menuLevels", menu_levels_of},
          {"joinCallId",
           [](const SidebarRow& r) {
             return menu_text(r, &views::nav::ChannelMenuView::join_call_id);
           }},
          {"showEditDelete",
           [](const SidebarRow& r) {
             // The presence test must come first: && then skips the dereference when the channel
             // has no menu.
             return QVariant(r.channel.menu.has_value() && r.channel.menu->show_edit_delete);
           }},
          {"editId",
           [](const SidebarRow& r) { return menu_text(r, &views::nav::ChannelMenuView::edit_id); }},
          {"deleteId",
           [](const SidebarRow& r) {
             return menu_text(r, &views::nav::ChannelMenuView::delete_id);
           }},
          {"categoryId", [](const SidebarRow& r) { return qt_variant(r.category.category_id); }},
          {"title", title_of},
          {"collapseKey", collapse_key_of},
          {"collapsed", collapsed_of},
          {"chevron", chevron_of},
          {"showAdd", [](const SidebarRow& r) { return QVariant(r.category.show_add_button); }},
          {"addId", [](const SidebarRow& r) { return qt_variant(r.category.add_button_id); }},
          {"presenceSlot", [](const SidebarRow& r) { return slot_of(r.dm.presence_slot); }},
          {"closeId", [](const SidebarRow& r) { return qt_variant(r.dm.close_button_id); }},
      },
      parent);
}

// The key includes the category: channel 42 in category 7 is "ch:7:42", and without a category it
// is "ch::42". A channel that moves to another category therefore becomes a different row for the
// model, while one listed under two categories still has two distinct keys.
SidebarRow channel_row(views::nav::ChannelRowView channel, std::string_view category_id) {
  SidebarRow row;
  row.kind = Kind::Channel;
  row.key = "ch:";
  // The id is read here, before the channel is moved into the row below.
  row.key.append(category_id).append(":").append(channel.channel_id);
  row.channel = std::move(channel);
  return row;
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

// Flattens the view into display order: uncategorised channels, each category's header followed by
// its channels, then the direct message header and its rows. It moves the channels, categories and
// direct messages out of the view, so the caller must not use those lists afterwards or pass the
// same view twice. A view that is not drawable gives no rows at all.
std::vector<SidebarRow> sidebar_rows(views::nav::SidebarView& view) {
  std::vector<SidebarRow> rows;
  if (!view.drawable) return rows;
  // The 1 is the direct message header, which is added even when there are no conversations. For 2
  // uncategorised channels, 2 categories holding 3 and 1 channels, and 4 conversations, this gives
  // 2 + 2 + 1 + 4 = 9, and the loop adds 4 for 13 rows.
  std::size_t count =
      view.uncategorised.size() + view.categories.size() + 1 + view.dm_section.rows.size();
  for (const auto& section : view.categories) count += section.channels.size();
  rows.reserve(count);
  for (views::nav::ChannelRowView& channel : view.uncategorised) {
    rows.push_back(channel_row(std::move(channel), ""));
  }
  for (views::nav::CategorySectionView& section : view.categories) {
    // The channels are taken out before the section goes into the header row. The header then
    // holds only its own data, and a change to one channel does not make the header row differ as
    // well.
    std::vector<views::nav::ChannelRowView> channels = std::move(section.channels);
    section.channels.clear();
    SidebarRow header;
    header.kind = Kind::Category;
    header.key = "cat:" + section.category_id;
    header.category = std::move(section);
    // A copy is needed, because the next line moves the header, and its strings with it, into rows
    // while the loop still builds keys from the id.
    const std::string category_id = header.category.category_id;
    rows.push_back(std::move(header));
    for (views::nav::ChannelRowView& channel : channels) {
      rows.push_back(channel_row(std::move(channel), category_id));
    }
  }
  // As with the categories, the rows leave the section first, so the copy stored in the header row
  // carries none of them.
  std::vector<views::nav::DmRowView> dms = std::move(view.dm_section.rows);
  view.dm_section.rows.clear();
  SidebarRow dm_header;
  dm_header.kind = Kind::DmHeader;
  // A fixed key is enough, since there is one such header per list. It cannot collide with a
  // conversation's key, which has a colon where this one has a hyphen.
  dm_header.key = "dm-header";
  dm_header.dm_section = view.dm_section;
  rows.push_back(std::move(dm_header));
  for (views::nav::DmRowView& dm : dms) {
    SidebarRow row;
    row.kind = Kind::Dm;
    // The prefix keeps the kinds apart when ids coincide: id 5 gives "dm:5" for a conversation,
    // "cat:5" for a category and "ch::5" for an uncategorised channel.
    row.key = "dm:" + dm.channel_id;
    row.dm = std::move(dm);
    rows.push_back(std::move(row));
  }
  return rows;
}

ChannelSidebarBinding::ChannelSidebarBinding(BindingContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), rows_(make_rows(this)) {}

// Builds one view from the app state and spreads it over five outputs: header, call bar, status
// menu, user card and rows. The first four each emit their own signal only on a change. The rows
// come last, because sidebar_rows() takes the view apart, and so a slot run by one of these
// signals still finds the previous rows in the model.
void ChannelSidebarBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  const app::ServerEntry* entry = app::active_entry(app);
  // Without an active server the default view is published through the same path, which replaces
  // whatever the last server left in the properties.
  views::nav::SidebarView view;
  if (entry != nullptr) {
    const views::nav::ActiveServer active = nav_active_server(*entry);
    view = views::nav::channel_sidebar(&active, nav_ui_state(app), nav_helpers(app, *entry));
  }

  bool header = assign(drawable_, view.drawable);
  // Each assign must stay left of the ||. If the name changes and header came first, the short
  // circuit would skip every later assign in the group and leave those properties stale.
  header = assign(server_name_, qt_text(view.server_name)) || header;
  header = assign(show_new_category_, view.show_new_category_button) || header;
  header = assign(show_new_channel_, view.show_new_channel_button) || header;
  header = assign(show_management_, view.show_management_button) || header;
  header = assign(banner_source_, view.banner_path ? nav_file_url(*view.banner_path) : QString()) ||
           header;
  if (header) emit headerChanged();

  bool call = assign(call_bar_visible_, view.call_bar.has_value());
  // When no call is running, the default bar overwrites the channel, texts and participants, so
  // details of the last call do not remain behind the hidden bar.
  const views::nav::CallBarView bar = view.call_bar.value_or(views::nav::CallBarView{});
  call = assign(call_channel_id_, qt_text(bar.channel_id)) || call;
  call = assign(call_live_text_, qt_text(bar.live_text)) || call;
  call = assign(call_count_text_, qt_text(bar.count_text)) || call;
  call = assign(call_participants_, nav_string_list(bar.participants)) || call;
  if (call) emit callBarChanged();

  if (assign(status_menu_open_, view.status_menu.has_value())) emit statusMenuChanged();

  const views::nav::UserCardView& card = view.user_card;
  // A card without a picture gives an empty path. The initials and the colour are set in either
  // case, so they are ready whenever the path is empty.
  bool user =
      assign(avatar_path_, card.avatar.image_path ? qt_text(*card.avatar.image_path) : QString());
  user = assign(initials_, qt_text(views::chat::name_initials(card.avatar.initials_of))) || user;
  user = assign(avatar_color_, nav_color(views::chat::avatar_color(card.avatar.color_id))) || user;
  user = assign(presence_slot_, static_cast<int>(card.presence_slot)) || user;
  user = assign(shown_name_, qt_text(card.shown_name)) || user;
  user = assign(handle_, qt_text(card.handle)) || user;
  if (user) emit userCardChanged();

  // Another server's list replaces the rows whole; within one server they change row by row.
  const std::string server = entry != nullptr && view.drawable ? entry->saved.id : std::string();
  std::vector<SidebarRow> rows = sidebar_rows(view);
  // The id is empty when the sidebar is not drawable, so leaving server A and coming back counts
  // as two changes: one reset to no rows, then one to A's rows. The comparison is needed because
  // the row keys do not name the server, and "dm-header" is the same in all of them.
  if (server != shown_server_) {
    shown_server_ = server;
    rows_->reset(std::move(rows));
  } else {
    rows_->update(std::move(rows));
  }
}

// The "status" number in each item is the value QML passes back to setPresence().
QVariantList ChannelSidebarBinding::status_items() const {
  QVariantList items;
  for (const views::nav::StatusMenuItemView& item : views::nav::status_menu().items) {
    items.push_back(QVariantMap{{"elementId", qt_text(item.element_id)},
                                {"label", qt_text(item.label)},
                                {"status", static_cast<int>(item.status)},
                                {"dotSlot", static_cast<int>(item.dot_slot)}});
  }
  return items;
}

// Reads the fixed labels and ids from default-constructed views, not from the current state, so
// the map is the same on each call and works without an active server.
QVariant ChannelSidebarBinding::texts() const {
  const views::nav::ChannelMenuView menu;
  const views::nav::CallBarView bar;
  const views::nav::CustomStatusFieldView field;
  const views::nav::UserCardView card;
  return QVariantMap{{"notifications", qt_text(menu.caption)},
                     {"joinCall", qt_text(menu.join_call_label)},
                     {"edit", qt_text(menu.edit_label)},
                     {"delete", qt_text(menu.delete_label)},
                     {"joinWebId", qt_text(bar.join_button_id)},
                     {"joinWebLabel", qt_text(bar.join_label)},
                     {"customStatusId", qt_text(field.element_id)},
                     {"customStatusPlaceholder", qt_text(field.placeholder)},
                     {"statusButtonId", qt_text(card.status_button_id)},
                     {"settingsButtonId", qt_text(card.settings_button_id)}};
}

void ChannelSidebarBinding::openCreateCategory() {
  context_.act(app::open_create_category_modal);
}

void ChannelSidebarBinding::openNewChannel() {
  // No category is given here, unlike in addChannelToCategory(), which opens the same form with
  // one.
  context_.act([](app::KorvelApp& a) { app::open_create_channel_form(a, std::nullopt); });
}

void ChannelSidebarBinding::openServerManagement() {
  context_.act(
      [](app::KorvelApp& a) { app::select_management_tab(a, app::ManagementTab::Overview); });
}

void ChannelSidebarBinding::toggleCollapsed(const QString& collapseKey) {
  // The lambdas here and below that capture by reference read the caller's QString, so they are
  // valid only until the method returns. An action that is to run later would need its own copies.
  context_.act([&](app::KorvelApp& a) { app::toggle_category_collapsed(a, utf8(collapseKey)); });
}

void ChannelSidebarBinding::addChannelToCategory(const QString& categoryId) {
  context_.act([&](app::KorvelApp& a) { app::open_create_channel_form(a, utf8(categoryId)); });
}

void ChannelSidebarBinding::openStartDm() {
  context_.act(app::open_start_dm_modal);
}

void ChannelSidebarBinding::selectChannel(const QString& channelId) {
  context_.act([&](app::KorvelApp& a) { app::select_channel(a, utf8(channelId)); });
}

void ChannelSidebarBinding::toggleChannelMenu(const QString& channelId) {
  context_.act([&](app::KorvelApp& a) { app::toggle_channel_menu(a, utf8(channelId)); });
}

void ChannelSidebarBinding::setNotificationLevel(const QString& channelId, const QString& level) {
  context_.act([&](app::KorvelApp& a) {
    app::set_notification_level_action(a, utf8(channelId), utf8(level));
  });
}

void ChannelSidebarBinding::joinCallFromMenu(const QString& channelId) {
  context_.act(
      [&](app::KorvelApp& a) { app::join_call_from_channel_menu_action(a, utf8(channelId)); });
}

void ChannelSidebarBinding::editChannel(const QString& channelId) {
  context_.act([&](app::KorvelApp& a) { app::open_edit_channel_form(a, utf8(channelId)); });
}

void ChannelSidebarBinding::deleteChannel(const QString& channelId, const QString& name) {
  // The name is passed along with the id, so the confirmation does not depend on finding the
  // channel again for its text.
  context_.act(
      [&](app::KorvelApp& a) { app::open_delete_channel_confirm(a, utf8(channelId), utf8(name)); });
}

void ChannelSidebarBinding::closeDm(const QString& channelId) {
  context_.act([&](app::KorvelApp& a) { app::close_dm_action(a, utf8(channelId)); });
}

void ChannelSidebarBinding::joinCallFromBar(const QString& channelId) {
  context_.act([&](app::KorvelApp& a) { app::join_call_action(a, utf8(channelId)); });
}

void ChannelSidebarBinding::toggleStatusMenu() {
  context_.act(app::toggle_status_menu_action);
}

void ChannelSidebarBinding::setPresence(int status) {
  // QML can pass any int, so the range is checked before the cast to UserStatus. With 4 or -1 the
  // method returns without running an action.
  if (status < 0 || status > 3) return;
  context_.act([status](app::KorvelApp& a) {
    app::set_presence_action(a, static_cast<core::UserStatus>(status));
  });
}

void ChannelSidebarBinding::openSettings() {
  context_.act(app::open_settings_action);
}

}  // namespace korvel::desktop::ui
