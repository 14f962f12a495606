// The search and pins panels' rows from the active server, and their controls.
#include "desktop/ui/binding/nav_right_panel_binding.hpp"

#include <utility>
#include <vector>

#include "desktop/app/channels.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/message_actions.hpp"
#include "desktop/app/search_pins.hpp"
#include "desktop/ui/binding/nav_support.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/nav/member_list.hpp"

namespace korvel::desktop::ui {
namespace {

// refresh() casts the view's content number straight to Content, so the two enums must share
// numbering. This checks the last value, pins, which is 2 in Content; a value inserted before pins
// in just one of them stops the build.
static_assert(static_cast<int>(views::nav::RightPanelContent::pins) ==
              static_cast<int>(RightPanelBinding::Content::Pins));

// The message id is the row's key, so the model can match a result across refreshes even when its
// text or time has changed. The model is a QObject child of parent, which deletes it.
KeyedListModel<SearchResultRow>* make_results(QObject* parent) {
  using Row = SearchResultRow;
  return new KeyedListModel<Row>(
      [](const Row& row) { return row.view.message_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.view.element_id); }},
          {"channelId", [](const Row& r) { return qt_variant(r.view.channel_id); }},
          {"messageId", [](const Row& r) { return qt_variant(r.view.message_id); }},
          {"authorName", [](const Row& r) { return qt_variant(r.view.author_name); }},
          {"channelLabel", [](const Row& r) { return qt_variant(r.view.channel_label); }},
          {"content", [](const Row& r) { return qt_variant(r.view.content); }},
          {"time", [](const Row& r) { return qt_variant(r.time); }},
      },
      parent);
}

KeyedListModel<PinnedRow>* make_pins(QObject* parent) {
  using Row = PinnedRow;
  return new KeyedListModel<Row>(
      [](const Row& row) { return row.view.message_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.view.element_id); }},
          {"jumpId", [](const Row& r) { return qt_variant(r.view.jump_id); }},
          {"unpinId",
           [](const Row& r) {
             // A missing id becomes an empty string, not an invalid QVariant, so QML reads "" here
             // and never undefined.
             return r.view.unpin_id ? qt_variant(*r.view.unpin_id) : QVariant(QString());
           }},
          {"channelId", [](const Row& r) { return qt_variant(r.view.channel_id); }},
          {"messageId", [](const Row& r) { return qt_variant(r.view.message_id); }},
          {"authorName", [](const Row& r) { return qt_variant(r.view.author_name); }},
          {"content", [](const Row& r) { return qt_variant(r.view.content); }},
          {"time", [](const Row& r) { return qt_variant(r.time); }},
      },
      parent);
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

// The QObject base is constructed before the members, so this can already serve as the parent of
// both models.
RightPanelBinding::RightPanelBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      results_(make_results(this)),
      pins_(make_pins(this)) {}

// Copies the app state into the cached properties and the two models. Each group of properties has
// one signal, emitted after its last assignment and only if something in it changed. The models
// are updated on each call, even when no signal is emitted.
void RightPanelBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  // The content is tracked even while the side panel is hidden, so contentChanged can be emitted
  // with nothing on screen.
  const auto content = static_cast<Content>(
      views::nav::right_panel_content(static_cast<std::uint8_t>(app.right_panel_mode)));
  if (assign(content_, content)) emit contentChanged();

  const app::ServerEntry* entry = app::active_entry(app);
  std::optional<views::nav::ActiveServer> active;
  if (entry != nullptr) active = nav_active_server(*entry);
  // Points into the local optional, so it is valid only until refresh() returns. It is null
  // without an active server, and both panel builders are then called with that null.
  const views::nav::ActiveServer* shown = active ? &*active : nullptr;
  // Only the panel on screen is built: each keeps its rows out of the way otherwise.
  const bool panel_on = app.settings.show_member_sidebar;

  std::vector<SearchResultRow> results;
  views::nav::SearchPanelView search;
  if (panel_on && content == Content::Search) {
    const views::nav::NavHelpers helpers =
        entry != nullptr ? nav_helpers(app, *entry) : views::nav::NavHelpers{};
    search = views::nav::search_panel(shown, app.search_scope, helpers);
    results.reserve(search.results.size());
    for (views::nav::SearchResultItemView& item : search.results) {
      // The time has to be formatted before the next line moves the item away.
      std::string time = views::chat::format_message_time(item.timestamp);
      results.push_back(SearchResultRow{std::move(item), std::move(time)});
    }
  }
  if (!panel_on || content != Content::Search) {
    // The view is still built without a server, because the scope buttons and the searching and
    // count properties below are filled from it whichever panel is shown.
    search = views::nav::search_panel(nullptr, app.search_scope, views::nav::NavHelpers{});
  }
  QVariantList scopes;
  for (const views::nav::ScopeButtonView& scope : search.scopes) {
    scopes.push_back(QVariantMap{{"elementId", qt_text(scope.element_id)},
                                 {"label", qt_text(scope.label)},
                                 {"scope", static_cast<int>(scope.scope)},
                                 {"selected", scope.selected}});
  }
  bool search_changed = assign(search_scope_, static_cast<int>(app.search_scope));
  // The assign stands left of the || on purpose. Were search_changed first, a true value would
  // short-circuit, and the new scopes would not be stored until a later refresh.
  search_changed = assign(scopes_, scopes) || search_changed;
  search_changed = assign(searching_, search.show_searching) || search_changed;
  search_changed =
      assign(count_line_, search.count_line ? qt_text(*search.count_line) : QString()) ||
      search_changed;
  if (search_changed) emit searchChanged();
  // With the search panel hidden, results is still empty here, so this also takes the old rows out
  // of the model.
  results_->update(std::move(results));

  std::vector<PinnedRow> pins;
  QString pins_status;
  // When the pins panel is not on screen, the status and the rows stay empty and are published
  // that way below, so nothing from an earlier channel lingers in the model.
  if (panel_on && content == Content::Pins) {
    views::nav::PinsPanelView panel = views::nav::pins_panel(shown);
    if (panel.status_line) pins_status = qt_text(*panel.status_line);
    pins.reserve(panel.items.size());
    for (views::nav::PinnedItemView& item : panel.items) {
      std::string time = views::chat::format_message_time(item.timestamp);
      pins.push_back(PinnedRow{std::move(item), std::move(time)});
    }
  }
  if (assign(pins_status_, pins_status)) emit pinsChanged();
  pins_->update(std::move(pins));
}

// The texts come from default-constructed views, so they are the views' own default values and
// need no active server. That is why the property can be CONSTANT.
QVariant RightPanelBinding::texts() const {
  const views::nav::SearchPanelView search;
  const views::nav::PinsPanelView pins;
  return QVariantMap{{"searchTitle", qt_text(search.title)},
                     {"searchCloseId", qt_text(search.close_button_id)},
                     {"runId", qt_text(search.run_button_id)},
                     {"runLabel", qt_text(search.run_label)},
                     {"searchPlaceholder", qt_text(search.input_placeholder)},
                     {"searchingText", qt_text(search.searching_text)},
                     {"pinsTitle", qt_text(pins.title)},
                     {"pinsCloseId", qt_text(pins.close_button_id)},
                     {"jumpLabel", qt_text(pins.jump_label)},
                     {"unpinLabel", qt_text(pins.unpin_label)}};
}

void RightPanelBinding::closePanel() {
  context_.act(app::close_right_panel_action);
}

void RightPanelBinding::setSearchScope(int scope) {
  // The check must come before the narrowing to eight bits: 256 would otherwise turn into 0 and
  // pass for a real scope.
  if (scope != 0 && scope != 1) return;
  context_.act([scope](app::KorvelApp& a) {
    app::set_search_scope_action(a, static_cast<std::uint8_t>(scope));
  });
}

void RightPanelBinding::runSearch() {
  context_.act(app::run_search);
}

void RightPanelBinding::jumpToMessage(const QString& channelId, const QString& messageId) {
  // The lambda refers to the caller's strings, so it must not be kept beyond this call. The
  // conversion to std::string happens only when the action runs.
  context_.act(
      [&](app::KorvelApp& a) { app::jump_to_message(a, utf8(channelId), utf8(messageId)); });
}

void RightPanelBinding::unpin(const QString& messageId) {
  context_.act([&](app::KorvelApp& a) { app::set_message_pinned(a, utf8(messageId), true); });
}

}  // namespace korvel::desktop::ui
