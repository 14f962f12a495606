// The chat pane's properties and rows from the app state through the chat view rules, and
// its controls' actions.
#include "desktop/ui/binding/chat_binding.hpp"

#include <QFontDatabase>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/app/attachments.hpp"
#include "desktop/app/channels.hpp"
#include "desktop/app/composer.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/message_actions.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/search_pins.hpp"
#include "desktop/app/settings_actions.hpp"
#include "desktop/ui/window/theme.hpp"
#include "desktop/views/chat/chat_pane.hpp"

namespace korvel::desktop::ui {
namespace {

namespace chat = views::chat;

// QML reads the view rules' numbers through the binding's enums.
static_assert(static_cast<int>(chat::PaneState::Channel) ==
              static_cast<int>(ChatBinding::PaneState::ChannelPane));
// Values of these enums cross to QML by a cast of their number, so both declarations must keep the
// same order; a shift of a compared enumerator stops the build.
static_assert(static_cast<int>(chat::BlockKind::Rule) ==
              static_cast<int>(ChatBinding::BlockKind::Rule));
static_assert(static_cast<int>(chat::RunKind::Mention) ==
              static_cast<int>(ChatBinding::RunKind::MentionRun));
static_assert(static_cast<int>(chat::AttachmentLook::File) ==
              static_cast<int>(ChatBinding::AttachmentLook::File));
// Row actions travel both ways: chat_row sends the number out, and runRowAction gets it back as
// the binding's enum.
static_assert(static_cast<int>(chat::RowAction::Delete) ==
              static_cast<int>(ChatBinding::RowAction::Delete));

// "icons/hash.svg" as the icon set's name "hash".
QString icon_name(std::string_view path) {
  // Prefix and suffix are cut independently, 6 and 4 characters, so a path with neither passes
  // through unchanged.
  if (path.starts_with("icons/")) path.remove_prefix(6);
  if (path.ends_with(".svg")) path.remove_suffix(4);
  return qt_text(path);
}

QColor colour(const views::Hsla& hsla) {
  return qt_color(hsla);
}

// QML gets palette colours as slot numbers rather than as colours. Where a slot is optional, the
// callers send -1 for none.
int slot(views::PaletteSlot s) {
  return static_cast<int>(s);
}

// Flattens one run of text into a map that a QML delegate can read by key.
QVariantMap run_item(const chat::RunView& run) {
  const auto kind =
      run.line_break ? ChatBinding::RunKind::BreakRun : static_cast<ChatBinding::RunKind>(run.kind);
  return {
      {"kind", static_cast<int>(kind)},
      {"text", qt_text(run.text)},
      {"url", qt_text(run.url)},
      {"bold", run.bold},
      {"italic", run.italic},
      {"strikethrough", run.strikethrough},
      {"colorSlot", run.text_color ? slot(*run.text_color) : -1},
      {"backgroundSlot", run.background ? slot(*run.background) : -1},
  };
}

// Nests the runs as a list inside the block's map, so a delegate gets the whole block from one
// value of the body role.
QVariantMap block_item(const chat::BodyBlockView& block) {
  QVariantList runs;
  runs.reserve(static_cast<qsizetype>(block.runs.size()));
  for (const chat::RunView& run : block.runs) runs.push_back(run_item(run));
  return {
      {"kind", static_cast<int>(block.kind)},
      {"runs", runs},
      {"showEdited", block.show_edited},
      {"lineSlot", slot(block.line_color)},
      {"textSizeRem", static_cast<double>(block.text_size_rem)},
      {"heavy", block.heavy},
      {"marker", qt_text(block.marker)},
      {"language", qt_text(block.language_label)},
      {"code", qt_text(block.code)},
  };
}

QVariantMap attachment_item(const chat::AttachmentView& attachment) {
  return {
      {"look", static_cast<int>(attachment.look)},
      {"fileName", qt_text(attachment.filename)},
      {"sizeText", qt_text(attachment.size_text)},
      {"loadingText", qt_text(attachment.loading_text)},
      {"url", qt_text(attachment.url)},
      {"openWhenLoaded", attachment.open_when_loaded},
      {"imageUrl", attachment.image_path.empty()
                       ? QString()
                       : QUrl::fromLocalFile(qt_text(attachment.image_path)).toString()},
      {"mediaKey", qt_text(attachment.media_key)},
      {"mediaKind", static_cast<int>(attachment.media_kind)},
  };
}

QVariantMap reaction_item(const chat::ReactionChipView& chip) {
  return {
      {"emoji", qt_text(chip.emoji)},
      {"countText", qt_text(chip.count_text)},
      {"reacted", chip.reacted},
      {"clickable", chip.clickable},
      {"backgroundSlot", slot(chip.background)},
      {"borderSlot", slot(chip.border)},
      {"textSlot", slot(chip.text_color)},
      {"hoverBorderSlot", chip.hover_border ? slot(*chip.hover_border) : -1},
  };
}

// Merges two sources into one row: the view gives what is drawn, such as colours, labels and
// blocks, while the message gives the raw ids, content and author that the row's actions need
// later.
ChatRow chat_row(const chat::MessageRowView& view, const core::Message& message,
                 std::size_t row_index) {
  ChatRow row;
  // The model's key stays in std::string form, while message_id below holds the same id as the
  // text QML reads and passes back to the actions.
  row.key = message.id;
  row.row_index = static_cast<int>(row_index);
  row.message_id = qt_text(message.id);
  row.channel_id = qt_text(message.channel_id);
  row.content = qt_text(message.content);
  row.author_name = qt_text(message.author_name);
  row.continuation = view.continuation;
  row.own = view.own;
  row.highlighted = view.highlighted;
  row.editing = view.editing;
  row.picker_open = view.picker_open;
  row.pinned = message.pinned;
  // Without a quote the reply fields keep their defaults, and has_reply is what tells QML to
  // ignore them.
  if (view.reply_quote) {
    row.has_reply = true;
    row.reply_author = qt_text(view.reply_quote->author_name);
    row.reply_text = qt_text(view.reply_quote->text);
    row.reply_channel_id = qt_text(view.reply_quote->jump_channel_id);
    row.reply_message_id = qt_text(view.reply_quote->jump_message_id);
  }
  row.hover_time = qt_text(view.hover_time);
  row.avatar_color = colour(view.avatar_color);
  if (view.avatar_image) row.avatar_path = qt_text(*view.avatar_image);
  row.initials = qt_text(view.initials);
  // A colour has no natural value for "not set", so a flag goes with it.
  if (view.name_color) {
    row.has_name_color = true;
    row.name_color = colour(*view.name_color);
  }
  row.bot_badge = view.bot_badge;
  row.time_text = qt_text(view.time_text);
  row.pin_mark = view.pin_mark;

  // From here on the nested parts become lists of maps inside the row, not models of their own, so
  // a change in one reaction reaches QML as a new value of the whole reactions role.
  row.body.reserve(static_cast<qsizetype>(view.body.size()));
  for (const auto& block : view.body) row.body.push_back(block_item(block));
  for (const auto& attachment : view.attachments) {
    row.attachments.push_back(attachment_item(attachment));
  }
  for (const auto& chip : view.reactions) row.reactions.push_back(reaction_item(chip));
  for (const auto& emoji : view.quick_reactions) {
    row.quick_reactions.push_back(
        QVariantMap{{"emoji", qt_text(emoji.emoji)}, {"reacted", emoji.reacted}});
  }
  // Both the set of actions and their order come from the view rules; QML sends the action number
  // back through runRowAction.
  for (const auto& action : view.actions) {
    row.actions.push_back(QVariantMap{{"action", static_cast<int>(action.action)},
                                      {"name", qt_text(action.name)},
                                      {"icon", icon_name(action.icon)},
                                      {"iconSlot", slot(action.icon_color)}});
  }
  return row;
}

// Rows are keyed by message id, which lets an update tell an edited message from a new one. A
// field added to ChatRow is invisible to QML until it also has a role here.
KeyedListModel<ChatRow>* make_messages(QObject* parent) {
  return new KeyedListModel<ChatRow>(
      [](const ChatRow& r) { return r.key; },
      {
          {"rowIndex", [](const ChatRow& r) { return QVariant(r.row_index); }},
          {"messageId", [](const ChatRow& r) { return QVariant(r.message_id); }},
          {"channelId", [](const ChatRow& r) { return QVariant(r.channel_id); }},
          {"content", [](const ChatRow& r) { return QVariant(r.content); }},
          {"authorName", [](const ChatRow& r) { return QVariant(r.author_name); }},
          {"continuation", [](const ChatRow& r) { return QVariant(r.continuation); }},
          {"own", [](const ChatRow& r) { return QVariant(r.own); }},
          {"highlighted", [](const ChatRow& r) { return QVariant(r.highlighted); }},
          {"editing", [](const ChatRow& r) { return QVariant(r.editing); }},
          {"pickerOpen", [](const ChatRow& r) { return QVariant(r.picker_open); }},
          {"pinned", [](const ChatRow& r) { return QVariant(r.pinned); }},
          {"hasReply", [](const ChatRow& r) { return QVariant(r.has_reply); }},
          {"replyAuthor", [](const ChatRow& r) { return QVariant(r.reply_author); }},
          {"replyText", [](const ChatRow& r) { return QVariant(r.reply_text); }},
          {"replyChannelId", [](const ChatRow& r) { return QVariant(r.reply_channel_id); }},
          {"replyMessageId", [](const ChatRow& r) { return QVariant(r.reply_message_id); }},
          {"hoverTime", [](const ChatRow& r) { return QVariant(r.hover_time); }},
          {"avatarColor", [](const ChatRow& r) { return QVariant(r.avatar_color); }},
          {"avatarPath", [](const ChatRow& r) { return QVariant(r.avatar_path); }},
          {"initials", [](const ChatRow& r) { return QVariant(r.initials); }},
          {"hasNameColor", [](const ChatRow& r) { return QVariant(r.has_name_color); }},
          {"nameColor", [](const ChatRow& r) { return QVariant(r.name_color); }},
          {"botBadge", [](const ChatRow& r) { return QVariant(r.bot_badge); }},
          {"timeText", [](const ChatRow& r) { return QVariant(r.time_text); }},
          {"pinMark", [](const ChatRow& r) { return QVariant(r.pin_mark); }},
          {"body", [](const ChatRow& r) { return QVariant(r.body); }},
          {"attachments", [](const ChatRow& r) { return QVariant(r.attachments); }},
          {"reactions", [](const ChatRow& r) { return QVariant(r.reactions); }},
          {"quickReactions", [](const ChatRow& r) { return QVariant(r.quick_reactions); }},
          {"actions", [](const ChatRow& r) { return QVariant(r.actions); }},
      },
      parent);
}

// Keyed by the attachment's local id, the value QML passes to removeAttachment, since file names
// may repeat.
KeyedListModel<ChipRow>* make_chips(QObject* parent) {
  return new KeyedListModel<ChipRow>(
      [](const ChipRow& r) { return r.local_id; },
      {
          {"localId", [](const ChipRow& r) { return qt_variant(r.local_id); }},
          {"fileName", [](const ChipRow& r) { return QVariant(r.file_name); }},
          {"icon", [](const ChipRow& r) { return QVariant(r.icon); }},
          {"statusText", [](const ChipRow& r) { return QVariant(r.status_text); }},
          {"statusSlot", [](const ChipRow& r) { return QVariant(r.status_slot); }},
          {"borderSlot", [](const ChipRow& r) { return QVariant(r.border_slot); }},
      },
      parent);
}

// Text from QML goes back to the app as UTF-8, which is what QString::toStdString produces.
std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

ChatBinding::ChatBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      messages_(make_messages(this)),
      chips_(make_chips(this)) {}

// Runs in three stages: gather the app's state into a ChatPaneInput, let chat_pane_view apply the
// rules, then store the result in properties and models. Nothing here decides what the pane shows.
// Properties are grouped by signal, so one changed title emits headerChanged once and leaves the
// timeline and composer alone.
void ChatBinding::refresh() {
  app::KorvelApp& app = context_.app();
  const app::ServerEntry* entry = app::active_entry(app);

  chat::ChatPaneInput input;
  std::vector<chat::PendingAttachmentInput> attachments;
  // Stays null unless the selected channel has a timeline; the scroll request at the end needs the
  // messages to find its row.
  const std::vector<core::Message>* timeline_messages = nullptr;
  // Without an active server that has a snapshot, the server and channel inputs keep their
  // defaults. The settings and composer inputs below are filled in either case.
  if (entry != nullptr && entry->snapshot) {
    input.snapshot = &*entry->snapshot;
    input.server_id = entry->saved.id;
    if (entry->token) input.session_token = *entry->token;
    if (entry->selected_channel_id) {
      const std::string& channel = *entry->selected_channel_id;
      input.selected_channel_id = channel;
      if (auto title = app::channel_title(*entry, channel)) {
        input.channel_title = chat::ChannelTitle{std::move(title->text), title->is_dm};
      }
      // Uses find, so a channel whose timeline has not been loaded leaves the input as it is and
      // gains no empty entry in the app.
      if (const auto t = entry->timelines.find(channel); t != entry->timelines.end()) {
        timeline_messages = &t->second.messages;
        input.timeline = chat::TimelineState{t->second.messages, t->second.has_more,
                                             t->second.detached, t->second.loading_older};
      }
      if (const auto t = entry->typing.find(channel); t != entry->typing.end()) {
        input.typing = t->second;
      }
    }
  }
  input.show_member_sidebar = app.settings.show_member_sidebar;
  input.right_panel_mode = static_cast<std::uint8_t>(app.right_panel_mode);
  // Points at the app's string instead of copying it, so that string must stay unchanged until the
  // view has been computed.
  input.highlighted_message = app.highlighted_message
                                  ? std::optional<std::string_view>(*app.highlighted_message)
                                  : std::nullopt;
  if (app.editing_message_id) input.editing_message_id = *app.editing_message_id;
  if (app.reaction_picker_for) input.reaction_picker_for = *app.reaction_picker_for;
  // Lets the view rules ask for media by key without seeing the app's map. An absent key gives
  // nullopt, meaning not loaded. The lambda holds the map by reference, so it must not outlive the
  // app.
  input.loaded_media =
      [&media = app.loaded_media](std::string_view key) -> std::optional<chat::LoadedMedia> {
    const auto found = media.find(std::string(key));
    if (found == media.end()) return std::nullopt;
    return chat::LoadedMedia{found->second, 0};
  };
  if (app.reply_target) {
    input.composer.reply_target = chat::ReplyTargetInput{
        app.reply_target->message_id, app.reply_target->author_name, app.reply_target->preview};
  }
  attachments.reserve(app.composer_attachments.size());
  for (const app::PendingAttachment& a : app.composer_attachments) {
    std::optional<std::string_view> error;
    if (a.error) error = *a.error;
    // Only the fact that an upload has finished is passed on, not its result.
    attachments.push_back(chat::PendingAttachmentInput{a.local_id, a.file_name, a.content_type,
                                                       a.uploaded.has_value(), error, a.size_bytes,
                                                       a.uploading});
  }
  input.composer.attachments = attachments;
  input.composer.text = app.composer_input;
  input.composer.file_drag_hover = app.file_drag_hover;

  // The input is moved from here and must not be read again.
  const chat::ChatPaneView view = chat::chat_pane_view(std::move(input));

  // Each group is signalled as soon as its own fields are stored, so a handler of this signal
  // still reads the header and composer values of the previous refresh.
  if (assign(pane_state_, static_cast<PaneState>(view.state))) emit paneChanged();

  const chat::HeaderView& header = view.header;
  bool header_changed = false;
  // The |= form evaluates every assign, where || would stop at the first change and leave the
  // later fields old. No selected channel is stored as an empty id.
  header_changed |= assign(channel_id_, entry != nullptr && entry->selected_channel_id
                                            ? qt_text(*entry->selected_channel_id)
                                            : QString());
  header_changed |= assign(title_, qt_text(header.title));
  header_changed |= assign(is_dm_, header.is_dm);
  header_changed |= assign(header_icon_, icon_name(header.icon));
  // Kept apart from the text, so that a missing topic and an empty one stay distinct.
  header_changed |= assign(has_topic_, header.topic.has_value());
  header_changed |= assign(topic_, header.topic ? qt_text(*header.topic) : QString());
  header_changed |= assign(call_label_, qt_text(header.call_label));
  header_changed |= assign(call_live_, header.call_live);
  header_changed |= assign(pins_on_, header.pins_on);
  header_changed |= assign(search_on_, header.search_on);
  header_changed |= assign(members_on_, header.members_on);
  if (header_changed) emit headerChanged();

  bool timeline_changed = false;
  timeline_changed |= assign(banner_visible_, view.banner_visible);
  timeline_changed |= assign(load_older_visible_, view.load_older_visible);
  timeline_changed |= assign(load_older_label_, qt_text(view.load_older_label));
  timeline_changed |= assign(welcome_visible_, view.welcome_visible);
  timeline_changed |= assign(welcome_title_, qt_text(view.welcome_title));
  if (timeline_changed) emit timelineChanged();

  // Nobody typing becomes an empty text, so the signal also goes out when the last person stops.
  if (assign(typing_text_, view.typing_text ? qt_text(*view.typing_text) : QString())) {
    emit typingChanged();
  }

  const chat::ComposerView& composer = view.composer;
  bool composer_changed = false;
  composer_changed |= assign(reply_bar_visible_, composer.reply_bar_visible);
  composer_changed |= assign(replying_to_, qt_text(composer.replying_to));
  composer_changed |= assign(reply_preview_, qt_text(composer.reply_preview));
  composer_changed |= assign(attach_enabled_, composer.attach_enabled);
  composer_changed |= assign(input_enabled_, composer.input_enabled);
  composer_changed |= assign(send_ready_, composer.send_ready);
  composer_changed |= assign(composer_border_slot_, slot(composer.row_border));
  if (composer_changed) emit composerChanged();

  std::vector<ChipRow> chips;
  chips.reserve(composer.chips.size());
  for (const chat::AttachmentChipView& chip : composer.chips) {
    chips.push_back(ChipRow{chip.local_id, qt_text(chip.file_name), icon_name(chip.icon),
                            qt_text(chip.status.text), slot(chip.status.color), slot(chip.border)});
  }
  chips_->update(std::move(chips));

  std::vector<ChatRow> rows;
  rows.reserve(view.rows.size());
  // The view rules list the rows first, and each row's full view is then built from its context.
  // Each row must point to its message, which is dereferenced here.
  for (const chat::TimelineRow& row : view.rows) {
    rows.push_back(
        chat_row(chat::message_row_view(view.row_context(row)), *row.message, row.row_index));
  }
  // Identifies the timeline on show. Server "s1" with channel "c7" gives "s1", a newline and "c7",
  // so the same channel id on another server still counts as a different timeline. Any other pane
  // state leaves it empty.
  std::string shown;
  if (view.state == chat::PaneState::Channel) {
    // Relies on the Channel state meaning that both a server entry and a selected channel exist,
    // as neither is checked again.
    shown = entry->saved.id + '\n' + *entry->selected_channel_id;
  }
  // Switching server or channel, or leaving the channel pane, resets the list, because the old
  // rows have nothing to do with the new ones. Within one channel the rows go through update,
  // which matches them by message id.
  if (shown != shown_channel_) {
    shown_channel_ = std::move(shown);
    messages_->reset(std::move(rows));
  } else {
    messages_->update(std::move(rows));
  }

  // Handled last, once the model holds the new rows: the row number sent out refers to this list,
  // and a message that has just arrived could not be scrolled to earlier.
  if (const auto request = app.timeline_scroll.take()) {
    if (request->kind == app::ScrollRequest::Kind::Bottom) {
      emit scrollToBottomRequested();
    } else if (timeline_messages != nullptr) {
      // The request counts messages, while QML scrolls by row, and the two can differ. A message
      // without a row sends no signal.
      if (const auto at = chat::row_of_message(view.rows, *timeline_messages, request->index)) {
        emit scrollToRowRequested(static_cast<int>(*at));
      }
    }
  }
}

QString ChatBinding::select_channel_text() const {
  return qt_text(chat::kSelectChannelText);
}

QString ChatBinding::welcome_hint() const {
  return qt_text(chat::kWelcomeHint);
}

QString ChatBinding::older_banner_text() const {
  return qt_text(chat::kOlderBannerText);
}

QString ChatBinding::jump_to_present_label() const {
  return qt_text(chat::kJumpToPresentLabel);
}

QString ChatBinding::edited_mark() const {
  return qt_text(chat::kEditedMark);
}

QString ChatBinding::composer_placeholder() const {
  return qt_text(chat::kComposerPlaceholder);
}

int ChatBinding::composer_max_lines() const {
  return chat::kComposerMaxLines;
}

// Looked up on the first call and kept for the whole process, so a font installed later is not
// noticed. Consolas is preferred, and otherwise the system's fixed-width font is used.
QString ChatBinding::mono_family() const {
  static const QString family = [] {
    const QString consolas = QStringLiteral("Consolas");
    if (QFontDatabase::hasFamily(consolas)) return consolas;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  }();
  return family;
}

// Also decided once. An empty name tells the caller that this font is not installed.
QString ChatBinding::emoji_family() const {
  static const QString family = [] {
    const QString noto = QStringLiteral("Noto Color Emoji");
    return QFontDatabase::hasFamily(noto) ? noto : QString();
  }();
  return family;
}

void ChatBinding::joinCall(const QString& channelId) {
  // Capturing by reference is fine here and in the actions below, because act runs the lambda
  // before it returns.
  context_.act([&](app::KorvelApp& a) { app::join_call_action(a, utf8(channelId)); });
}

void ChatBinding::togglePins() {
  context_.act(app::toggle_pins_panel_action);
}

void ChatBinding::toggleSearch() {
  context_.act(app::toggle_search_panel_action);
}

void ChatBinding::toggleMembers() {
  context_.act(app::toggle_member_panel_action);
}

// Takes no channel, so the app works out from its own state which timeline is meant; the same goes
// for loadOlder.
void ChatBinding::jumpToPresent() {
  context_.act(app::jump_to_present_action);
}

void ChatBinding::loadOlder() {
  context_.act(app::load_older_messages_action);
}

// The channel id comes along because the target, such as a quoted message, need not be in the
// channel on show.
void ChatBinding::jumpToMessage(const QString& channelId, const QString& messageId) {
  context_.act(
      [&](app::KorvelApp& a) { app::jump_to_message(a, utf8(channelId), utf8(messageId)); });
}

// One entry point for all the buttons of a row, so QML passes everything that any of them may
// need, and each case picks its part.
void ChatBinding::runRowAction(korvel::desktop::ui::ChatBinding::RowAction action,
                               const QString& messageId, const QString& authorName,
                               const QString& content, bool pinned) {
  // The row's copy of the message: what the reply and the edit take from it.
  core::Message message;
  // Only these three fields are filled and the rest keep their defaults, so an action that needs
  // another field of the message must have it passed in as well.
  message.id = utf8(messageId);
  message.author_name = utf8(authorName);
  message.content = utf8(content);
  context_.act([&](app::KorvelApp& a) {
    // There is no default case: a number outside the enum runs no action, although the step after
    // an action still follows.
    switch (action) {
      case RowAction::Reply:
        app::start_reply_action(a, message);
        break;
      case RowAction::React:
        app::toggle_reaction_picker_action(a, message.id);
        break;
      case RowAction::Edit:
        app::start_edit_action(a, message);
        break;
      case RowAction::Pin:
        app::set_message_pinned(a, message.id, pinned);
        break;
      case RowAction::Copy:
        app::copy_message_text_action(a, message.content);
        break;
      case RowAction::Report:
        app::open_report_message(a, message.id, message.author_name);
        break;
      case RowAction::Delete:
        app::open_delete_message_confirm(a, message.id);
        break;
    }
  });
}

// Needs no arguments, as the app itself holds which message is being edited.
void ChatBinding::saveEdit() {
  context_.act(app::save_message_edit);
}

void ChatBinding::cancelEdit() {
  context_.act(app::cancel_edit_action);
}

// The caller says whether the user has already reacted, so the app need not look the message up
// for that; the value comes from the row as last refreshed.
void ChatBinding::toggleReaction(const QString& messageId, const QString& emoji, bool reacted) {
  context_.act(
      [&](app::KorvelApp& a) { app::toggle_reaction(a, utf8(messageId), utf8(emoji), reacted); });
}

void ChatBinding::openLink(const QString& url) {
  context_.act([&](app::KorvelApp& a) { app::open_link_or_notice(a, utf8(url)); });
}

void ChatBinding::copyCode(const QString& code) {
  context_.act([&](app::KorvelApp& a) { app::copy_code_block_action(a, utf8(code)); });
}

void ChatBinding::openImage(const QString& mediaKey, int kind, const QString& fileName) {
  context_.act([&](app::KorvelApp& a) {
    // The kind arrives as the int that the mediaKind role sent out and is narrowed to 8 bits, so
    // its values must stay within 0 to 255.
    app::open_image_lightbox_action(a, utf8(mediaKey), static_cast<std::uint8_t>(kind),
                                    utf8(fileName));
  });
}

// Asks for a file with the active server's id and token, which QML never handles itself.
void ChatBinding::requestFile(const QString& url, bool openWhenLoaded) {
  context_.act([&](app::KorvelApp& a) {
    const app::ServerEntry* entry = app::active_entry(a);
    // Leaves only the lambda; act still runs its follow-up step.
    if (entry == nullptr) return;
    const std::string server_id = entry->saved.id;
    // A server without a token is asked with an empty one. Id and token are copied first, so the
    // request does not depend on the entry staying unchanged.
    const std::string token = entry->token.value_or(std::string());
    app::request_auth_file(a, server_id, token, utf8(url), openWhenLoaded);
    // Marks the change explicitly, since the views refresh after an action only when a render was
    // asked for.
    a.mark_changed();
  });
}

void ChatBinding::cancelReply() {
  context_.act(app::cancel_reply_action);
}

// Takes the chip's local id, which exists from the moment a file is picked, before any upload has
// finished.
void ChatBinding::removeAttachment(const QString& localId) {
  context_.act([&](app::KorvelApp& a) { app::remove_pending_attachment_action(a, utf8(localId)); });
}

void ChatBinding::attachFiles() {
  context_.act([](app::KorvelApp& a) { app::open_file_picker(a, app::FilePickKind::Attachments); });
}

// Passes no text: the app sends from its own composer state, the same state refresh reads to fill
// the composer.
void ChatBinding::send() {
  context_.act(app::send_message);
}

}  // namespace korvel::desktop::ui
