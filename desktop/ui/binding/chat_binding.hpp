// The chat pane's binding: the selected channel's header, the older-messages banner, the
// timeline rows with their bodies, attachments, reactions and hover actions, the typing line
// and the composer (reply bar, attachment chips, buttons), and every control's action.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <string>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"

namespace korvel::desktop::ui {

// One message row as the row rules made it. The lists inside (body blocks with their runs,
// attachments, reactions, picker emoji, hover actions) carry no row index, so that rows
// shifted by an older page change only their index; the views build the ids of the items
// inside a row from the row's index and their own positions.
struct ChatRow {
  std::string key;  // the message id
  int row_index = 0;
  QString message_id;
  QString channel_id;
  QString content;
  QString author_name;
  bool continuation = false;
  bool own = false;
  bool highlighted = false;
  bool editing = false;
  bool picker_open = false;
  bool pinned = false;
  bool has_reply = false;
  QString reply_author;
  QString reply_text;
  QString reply_channel_id;
  QString reply_message_id;
  QString hover_time;
  QColor avatar_color;
  QString avatar_path;  // the cached picture, empty for initials
  QString initials;
  bool has_name_color = false;  // else the theme's text colour
  QColor name_color;
  bool bot_badge = false;
  QString time_text;
  bool pin_mark = false;
  QVariantList body;
  QVariantList attachments;
  QVariantList reactions;
  QVariantList quick_reactions;
  QVariantList actions;

  bool operator==(const ChatRow&) const = default;
};

// One pending attachment of the composer.
struct ChipRow {
  std::string local_id;
  QString file_name;
  QString icon;
  QString status_text;
  int status_slot = 0;
  int border_slot = 0;

  bool operator==(const ChipRow&) const = default;
};

class ChatBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(PaneState paneState READ pane_state NOTIFY paneChanged)

  Q_PROPERTY(QString channelId READ channel_id NOTIFY headerChanged)
  Q_PROPERTY(QString title READ title NOTIFY headerChanged)
  Q_PROPERTY(bool isDm READ is_dm NOTIFY headerChanged)
  Q_PROPERTY(QString headerIcon READ header_icon NOTIFY headerChanged)
  Q_PROPERTY(bool hasTopic READ has_topic NOTIFY headerChanged)
  Q_PROPERTY(QString topic READ topic NOTIFY headerChanged)
  Q_PROPERTY(QString callLabel READ call_label NOTIFY headerChanged)
  Q_PROPERTY(bool callLive READ call_live NOTIFY headerChanged)
  Q_PROPERTY(bool pinsOn READ pins_on NOTIFY headerChanged)
  Q_PROPERTY(bool searchOn READ search_on NOTIFY headerChanged)
  Q_PROPERTY(bool membersOn READ members_on NOTIFY headerChanged)

  Q_PROPERTY(bool bannerVisible READ banner_visible NOTIFY timelineChanged)
  Q_PROPERTY(bool loadOlderVisible READ load_older_visible NOTIFY timelineChanged)
  Q_PROPERTY(QString loadOlderLabel READ load_older_label NOTIFY timelineChanged)
  Q_PROPERTY(bool welcomeVisible READ welcome_visible NOTIFY timelineChanged)
  Q_PROPERTY(QString welcomeTitle READ welcome_title NOTIFY timelineChanged)
  // Roles: see ChatRow (rowIndex, messageId, channelId, content, authorName, continuation,
  // own, highlighted, editing, pickerOpen, pinned, hasReply, replyAuthor, replyText,
  // replyChannelId, replyMessageId, hoverTime, avatarColor, avatarPath, initials,
  // hasNameColor, nameColor, botBadge, timeText, pinMark, body, attachments, reactions,
  // quickReactions, actions).
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* messages READ messages CONSTANT)

  Q_PROPERTY(QString typingText READ typing_text NOTIFY typingChanged)

  Q_PROPERTY(bool replyBarVisible READ reply_bar_visible NOTIFY composerChanged)
  Q_PROPERTY(QString replyingTo READ replying_to NOTIFY composerChanged)
  Q_PROPERTY(QString replyPreview READ reply_preview NOTIFY composerChanged)
  Q_PROPERTY(bool attachEnabled READ attach_enabled NOTIFY composerChanged)
  Q_PROPERTY(bool inputEnabled READ input_enabled NOTIFY composerChanged)
  Q_PROPERTY(bool sendReady READ send_ready NOTIFY composerChanged)
  Q_PROPERTY(int composerBorderSlot READ composer_border_slot NOTIFY composerChanged)
  // Roles: localId, fileName, icon, statusText, statusSlot, borderSlot.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* chips READ chips CONSTANT)

  // The program's fixed texts and fonts.
  Q_PROPERTY(QString selectChannelText READ select_channel_text CONSTANT)
  Q_PROPERTY(QString welcomeHint READ welcome_hint CONSTANT)
  Q_PROPERTY(QString olderBannerText READ older_banner_text CONSTANT)
  Q_PROPERTY(QString jumpToPresentLabel READ jump_to_present_label CONSTANT)
  Q_PROPERTY(QString editedMark READ edited_mark CONSTANT)
  Q_PROPERTY(QString composerPlaceholder READ composer_placeholder CONSTANT)
  Q_PROPERTY(int composerMaxLines READ composer_max_lines CONSTANT)
  // "Consolas" where the machine has it, else the system's fixed-pitch family.
  Q_PROPERTY(QString monoFamily READ mono_family CONSTANT)
  // The colour emoji family for texts that hold emoji alone (reactions, the picker); empty
  // when the machine has none.
  Q_PROPERTY(QString emojiFamily READ emoji_family CONSTANT)

 public:
  enum class PaneState { EmptyPane = 0, NoChannel = 1, ChannelPane = 2 };
  Q_ENUM(PaneState)
  // A body block's kind (role "kind" of a block) and a run's (role "kind" of a run).
  enum class BlockKind {
    Paragraph = 0,
    Heading = 1,
    CodeBlock = 2,
    Quote = 3,
    ListItem = 4,
    Rule = 5
  };
  Q_ENUM(BlockKind)
  enum class RunKind { TextRun = 0, CodeRun = 1, LinkRun = 2, MentionRun = 3, BreakRun = 4 };
  Q_ENUM(RunKind)
  enum class AttachmentLook { Image = 0, ImageLoading = 1, File = 2 };
  Q_ENUM(AttachmentLook)
  // What a hover action's click runs (role "action" of an action).
  enum class RowAction {
    Reply = 0,
    React = 1,
    Edit = 2,
    Pin = 3,
    Copy = 4,
    Report = 5,
    Delete = 6
  };
  Q_ENUM(RowAction)

  ChatBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  PaneState pane_state() const { return pane_state_; }
  QString channel_id() const { return channel_id_; }
  QString title() const { return title_; }
  bool is_dm() const { return is_dm_; }
  QString header_icon() const { return header_icon_; }
  bool has_topic() const { return has_topic_; }
  QString topic() const { return topic_; }
  QString call_label() const { return call_label_; }
  bool call_live() const { return call_live_; }
  bool pins_on() const { return pins_on_; }
  bool search_on() const { return search_on_; }
  bool members_on() const { return members_on_; }
  bool banner_visible() const { return banner_visible_; }
  bool load_older_visible() const { return load_older_visible_; }
  QString load_older_label() const { return load_older_label_; }
  bool welcome_visible() const { return welcome_visible_; }
  QString welcome_title() const { return welcome_title_; }
  KeyedListModelBase* messages() const { return messages_; }
  QString typing_text() const { return typing_text_; }
  bool reply_bar_visible() const { return reply_bar_visible_; }
  QString replying_to() const { return replying_to_; }
  QString reply_preview() const { return reply_preview_; }
  bool attach_enabled() const { return attach_enabled_; }
  bool input_enabled() const { return input_enabled_; }
  bool send_ready() const { return send_ready_; }
  int composer_border_slot() const { return composer_border_slot_; }
  KeyedListModelBase* chips() const { return chips_; }
  QString select_channel_text() const;
  QString welcome_hint() const;
  QString older_banner_text() const;
  QString jump_to_present_label() const;
  QString edited_mark() const;
  QString composer_placeholder() const;
  int composer_max_lines() const;
  QString mono_family() const;
  QString emoji_family() const;

  // The header.
  Q_INVOKABLE void joinCall(const QString& channelId);
  Q_INVOKABLE void togglePins();
  Q_INVOKABLE void toggleSearch();
  Q_INVOKABLE void toggleMembers();
  // The timeline's page buttons.
  Q_INVOKABLE void jumpToPresent();
  Q_INVOKABLE void loadOlder();

  // A row's controls, with the values the row held when it was drawn.
  Q_INVOKABLE void jumpToMessage(const QString& channelId, const QString& messageId);
  Q_INVOKABLE void runRowAction(korvel::desktop::ui::ChatBinding::RowAction action,
                                const QString& messageId, const QString& authorName,
                                const QString& content, bool pinned);
  Q_INVOKABLE void saveEdit();
  Q_INVOKABLE void cancelEdit();
  Q_INVOKABLE void toggleReaction(const QString& messageId, const QString& emoji, bool reacted);
  Q_INVOKABLE void openLink(const QString& url);
  Q_INVOKABLE void copyCode(const QString& code);
  Q_INVOKABLE void openImage(const QString& mediaKey, int kind, const QString& fileName);
  // A file box, or an image still loading: fetched with the server's session token (read
  // when clicked, never handed to the views), opened once cached when asked.
  Q_INVOKABLE void requestFile(const QString& url, bool openWhenLoaded);

  // The composer.
  Q_INVOKABLE void cancelReply();
  Q_INVOKABLE void removeAttachment(const QString& localId);
  Q_INVOKABLE void attachFiles();
  Q_INVOKABLE void send();

 signals:
  void paneChanged();
  void headerChanged();
  void timelineChanged();
  void typingChanged();
  void composerChanged();
  // The app's requests on the timeline's scroll position: to the newest row, or to a row.
  void scrollToBottomRequested();
  void scrollToRowRequested(int row);

 private:
  BindingContext context_;
  KeyedListModel<ChatRow>* messages_;
  KeyedListModel<ChipRow>* chips_;
  // The server and channel whose rows the list holds; another one resets it.
  std::string shown_channel_;

  PaneState pane_state_ = PaneState::EmptyPane;
  QString channel_id_;
  QString title_;
  bool is_dm_ = false;
  QString header_icon_;
  bool has_topic_ = false;
  QString topic_;
  QString call_label_;
  bool call_live_ = false;
  bool pins_on_ = false;
  bool search_on_ = false;
  bool members_on_ = false;
  bool banner_visible_ = false;
  bool load_older_visible_ = false;
  QString load_older_label_;
  bool welcome_visible_ = false;
  QString welcome_title_;
  QString typing_text_;
  bool reply_bar_visible_ = false;
  QString replying_to_;
  QString reply_preview_;
  bool attach_enabled_ = false;
  bool input_enabled_ = false;
  bool send_ready_ = false;
  int composer_border_slot_ = 0;
};

}  // namespace korvel::desktop::ui
