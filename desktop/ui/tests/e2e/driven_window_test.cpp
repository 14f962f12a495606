// The whole program driven as a user would drive it, in the gui tier (Xvfb, trayer, a D-Bus
// session with an unlocked keyring): the local chat server and the real `vessamy` with a fresh
// data directory run as child processes; xdotool moves the pointer and types; the program's
// item-geometry hook says where its named items are. Each step is checked in what the client
// sent (the server's request log), in the window (a screenshot per step, written to
// screens/e2e-<nn>-<step>.png in the build directory) and, once the program has quit from its
// tray menu, in its data directory. A second start on that directory, with the server gone,
// must come up with the last chat from the cache.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <fstream>
#include <memory>

#include "desktop/ui/tests/e2e/e2e_driver.hpp"

namespace korvel::desktop::e2e {
namespace {

// The register step types this and kDisplayName, then looks for both in the form and in the logged
// request. The display name is checked again on the user card in the first and in the second
// start.
constexpr char kUser[] = "tamsin";
constexpr char kDisplayName[] = "Tamsin Driver";
// The id is what requests, the settings file and the cache are checked for; kChannelName is what
// the sidebar and the chat title draw.
constexpr char kChannelId[] = "ch-general";
constexpr char kChannelName[] = "general";
// Pushed by the server as Bob.
constexpr char kOtherUserId[] = "u-02";
constexpr char kOtherUserName[] = "Bob";

// Puts bold, italic, code and strikethrough in one message. It also holds kSearch, and the search
// step expects exactly one result, so the other message texts must not contain that word:
// kAttachmentNote says "Tide table" for this reason to hold.
const QString kMarkdown =
    QStringLiteral("Morning from the **driver**: *tides* at `06:40`, ~~rain~~ sun");
// Rows on screen, frames in the log and messages in the cache are all found by their text, so each
// of these message texts has to stay unique in the channel.
const QString kReply = QStringLiteral("Wednesday suits the driver too");
const QString kAttachmentNote = QStringLiteral("Tide table attached");
const QString kAttachmentName = QStringLiteral("e2e-tides.txt");
// The `*late*` part is there for the italic check on the received row; the row itself is found by
// the text without its markers.
const QString kPushed = QStringLiteral("Ferry update from the harbour: running *late*");
const QString kSearch = QStringLiteral("tides");

bool is_ws(const QJsonObject& line, const QString& op) {
  // A log line without these keys gives empty strings, so HTTP lines simply do not match and need
  // no check by the caller.
  return line["kind"].toString() == "ws" && line["op"].toString() == op;
}

// The text a body shows for simple markdown: the markers go, the words stay.
QString without_markers(QString text) {
  // Each marker character is removed on its own, so `**driver**` becomes `driver` and kMarkdown
  // becomes "Morning from the driver: tides at 06:40, rain sun". A plain underscore or asterisk
  // inside a word would go too, which limits this to simple texts.
  static const QRegularExpression markers(QStringLiteral("[*_~`]"));
  return text.remove(markers);
}

QJsonObject read_json(const std::filesystem::path& path) {
  // A file that is absent, cannot be opened or does not parse to an object gives an empty object
  // and no test failure. That lets a caller poll a file the program has not written yet.
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The newest message of a channel in the server's fixture.
QJsonObject newest_fixture_message(const QString& channel) {
  // Reads the fixture file itself and not the server's answer, so the expected message is known
  // before either process runs. An unreadable file or a channel without messages gives an empty
  // object, which the test asserts against.
  QFile file(QStringLiteral(VESSAMY_LOCAL_SERVER_FIXTURE));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QJsonObject newest;
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll())["messages"].toArray()) {
    const QJsonObject message = value.toObject();
    if (message["channelId"].toString() != channel) continue;
    // Timestamps are compared as text, which matches time order only while they all share one
    // format with fixed-width fields. The comparison is strict, so of two equal timestamps the
    // first in the file is kept.
    if (newest.isEmpty() || message["timestamp"].toString() > newest["timestamp"].toString()) {
      newest = message;
    }
  }
  return newest;
}

// The cached messages of a channel, as the program stored them (oldest first).
std::vector<QJsonObject> cached_messages(const std::filesystem::path& database,
                                         const QString& channel) {
  std::vector<QJsonObject> messages;
  sqlite3* db = nullptr;
  // SQLite normally hands out a handle even when opening fails. The error text is read from that
  // handle, so it has to be fetched before the close, and the close is needed on this path too.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << database << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return messages;
  }
  sqlite3_stmt* statement = nullptr;
  const char* sql =
      "SELECT payload_json FROM cached_messages WHERE channel_id = ? ORDER BY created_at";
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
    // Parameters count from 1 and result columns from 0. SQLITE_TRANSIENT makes SQLite take its
    // own copy of the id's bytes.
    const QByteArray id = channel.toUtf8();
    sqlite3_bind_text(statement, 1, id.constData(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // SQLite owns this text and may drop it at the next step or at finalize. QByteArray copies
      // it first, and the parsed object no longer depends on it.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      messages.push_back(QJsonDocument::fromJson(QByteArray(text)).object());
    }
  } else {
    ADD_FAILURE() << "cannot read cached_messages: " << sqlite3_errmsg(db);
  }
  // The statement goes before the connection, because sqlite3_close refuses to close while a
  // statement is still open. After a failed prepare the pointer is null and finalize does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return messages;
}

// Returns a pointer into `messages`, so the vector must outlive it and must not grow or change
// meanwhile. The content must match exactly, markers included; the first match wins and none gives
// nullptr.
const QJsonObject* find_content(const std::vector<QJsonObject>& messages, const QString& content) {
  for (const QJsonObject& message : messages) {
    if (message["content"].toString() == content) return &message;
  }
  return nullptr;
}

// The lightness of the window's background, beside the chat header's right end.
int background_lightness(const QImage& shot, const Scene& scene) {
  // Samples one pixel, 4 left of the header's right edge and 4 below its top: x 300, width 900, y
  // 40 gives (1196, 44). The geometry is used directly as pixel coordinates, so the shot and the
  // scene need the same origin and scale. Lightness runs from 0 to 255; -1 means there was no
  // header or no image to sample.
  const QJsonObject* header = scene.item("chat-header");
  if (header == nullptr || shot.isNull()) return -1;
  const int x = static_cast<int>((*header)["x"].toDouble() + (*header)["width"].toDouble()) - 4;
  const int y = static_cast<int>((*header)["y"].toDouble()) + 4;
  return shot.pixelColor(x, y).lightness();
}

// Holds the one Driver that the steps and the helpers share. The helpers report through their
// return value because gtest's ASSERT_ macros only work in functions returning void; the test
// wraps the calls in its own assertions.
class DrivenWindowTest : public ::testing::Test {
 protected:
  DrivenWindowTest()
      : driver_(std::filesystem::path(VESSAMY_TEST_OUTPUT_DIR) / "e2e",
                std::filesystem::path(VESSAMY_TEST_OUTPUT_DIR) / "screens") {}

  // Hovers a message row until its action bar is drawn, then clicks one of its actions.
  bool row_action(int row, const QString& action) {
    // The row number is part of both names: row 7 with "act-reply" gives "msg-row-7" and
    // "act-reply-7". The number is a position that can go stale, so look the row up just before
    // calling this.
    const QString row_name = QStringLiteral("msg-row-%1").arg(row);
    const QString button = QStringLiteral("%1-%2").arg(action).arg(row);
    if (!driver_.hover(row_name)) return false;
    if (!driver_.wait_until([&](const Scene& s) { return s.drawn(button); },
                            button + " drawn over the hovered row", 5s)) {
      return false;
    }
    return driver_.click(button);
  }

  // Quits from the tray: the icon's menu, then its "Quit Vessamy"; the program's exit code.
  int quit_from_tray(const QString& step) {
    // Each way this can fail before the last click returns -1, which cannot pass for the exit code
    // 0 that the test expects.
    const Scene scene = driver_.look();
    const auto icon = scene.widget("tray-icon");
    if (!icon) {
      ADD_FAILURE() << "the program has no tray icon: is trayer running?";
      return -1;
    }
    // Button 3 is the right mouse button in X11, the one that opens the menu here.
    if (!driver_.click_at(icon->center(), 3)) return -1;
    if (!driver_.wait_until(
            [](const Scene& s) { return s.widget("menu-action", "Quit Vessamy").has_value(); },
            "the tray menu", 5s)) {
      return -1;
    }
    driver_.shoot(step, true);
    // Dereferenced below without a check: the wait has just ended on a scene with this entry, and
    // the code relies on last() still holding it.
    const auto quit = driver_.last().widget("menu-action", "Quit Vessamy");
    if (!driver_.click_at(quit->center())) return -1;
    return driver_.wait_for_program_exit();
  }

  Driver driver_;
};

TEST_F(DrivenWindowTest, FromAddingAServerToQuittingFromTheTrayThenASecondStartFromTheCache) {
  const QJsonObject reply_target = newest_fixture_message(kChannelId);
  ASSERT_FALSE(reply_target.isEmpty()) << "the fixture has no message in " << kChannelId;
  // The last 24 characters of the text as drawn, enough to find the row without its full content;
  // a shorter text is used whole.
  const QString reply_fragment = without_markers(reply_target["content"].toString()).right(24);

  ASSERT_TRUE(driver_.start_server());
  ASSERT_TRUE(driver_.start_program("vessamy-first"));

  // ---- a fresh data directory: the sign-in screen, nothing saved
  ASSERT_TRUE(driver_.wait_until(
      [](const Scene& s) { return s.window_visible() && s.shown("auth-screen"); },
      "the first window with the sign-in screen", 30s));
  EXPECT_EQ(driver_.last().text("auth-title"), "Vessamy");
  EXPECT_EQ(driver_.last().item("rail-srv-0"), nullptr);
  driver_.shoot("first-start");

  // ---- add the server from the rail's button
  ASSERT_TRUE(driver_.click("rail-add-server"));
  // Typed keys go to whatever has the focus, so the dialog must have focused its field before the
  // address is typed.
  ASSERT_TRUE(driver_.wait_until([](const Scene& s) { return s.focused("add-server-url-input"); },
                                 "the Add Server dialog with its address field focused"));
  ASSERT_TRUE(driver_.type(driver_.base_url()));
  ASSERT_TRUE(driver_.focus("add-server-name-input"));
  ASSERT_TRUE(driver_.type("Lantern"));
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        return s.text("add-server-url-input") == driver_.base_url() &&
               s.text("add-server-name-input") == "Lantern";
      },
      "the typed address and name"));
  driver_.shoot("add-server-typed");
  ASSERT_TRUE(driver_.click("submit-add-server"));
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        // All three parts are needed: the server is on the rail, the dialog no longer covers the
        // window, and the sign-in screen belongs to this server and not to the empty start.
        return s.shown("rail-srv-0") && !s.shown("modal-card") &&
               s.text("auth-title") == "Lantern" && s.text("auth-subtitle") == driver_.base_url();
      },
      "the saved server on the rail and its sign-in screen"));
  driver_.shoot("server-added");

  // ---- register a new account
  ASSERT_TRUE(driver_.click("auth-tab-register"));
  ASSERT_TRUE(driver_.wait_until([](const Scene& s) { return s.shown("auth-display-name-input"); },
                                 "the Register tab's fields"));
  ASSERT_TRUE(driver_.focus("auth-username-input"));
  ASSERT_TRUE(driver_.type(kUser));
  ASSERT_TRUE(driver_.focus("auth-display-name-input"));
  ASSERT_TRUE(driver_.type(kDisplayName));
  ASSERT_TRUE(driver_.focus("auth-password-input"));
  ASSERT_TRUE(driver_.type("tamsin-pass-1"));
  ASSERT_TRUE(driver_.wait_until(
      [](const Scene& s) {
        // The password typed above is 13 characters long. The field's text must have that length
        // without containing the password's first word, so a field that is empty, partly filled or
        // in plain text does not pass. Change the 13 together with the password.
        const QString masked = s.text("auth-password-input");
        return s.text("auth-username-input") == kUser &&
               s.text("auth-display-name-input") == kDisplayName && masked.size() == 13 &&
               !masked.contains("tamsin");
      },
      "the typed account, its password masked"));
  driver_.shoot("register-typed");
  ASSERT_TRUE(driver_.key("Return"));
  const QJsonObject registered = driver_.wait_for_log(
      [](const QJsonObject& l) { return l["path"].toString() == "/api/auth/register"; },
      "POST /api/auth/register");
  EXPECT_EQ(registered["method"].toString(), "POST");
  EXPECT_EQ(registered["status"].toInt(), 200);
  EXPECT_EQ(registered["body"]["username"].toString(), kUser);
  EXPECT_EQ(registered["body"]["displayName"].toString(), kDisplayName);
  // The log holds a placeholder in the password's place. A body without the field would read as an
  // empty string and fail here.
  EXPECT_EQ(registered["body"]["password"].toString(), "<redacted>");
  driver_.wait_for_log([](const QJsonObject& l) { return is_ws(l, "IDENTIFY"); },
                       "IDENTIFY on the WebSocket");
  // The frames after IDENTIFY name the new account's id.
  const QString user_id = driver_
                              .wait_for_log(
                                  [](const QJsonObject& l) {
                                    // Frames without a string `user` are passed over. The id found
                                    // here is compared after the exit with the author of the
                                    // cached message.
                                    return l["kind"].toString() == "ws" && l["user"].isString();
                                  },
                                  "a frame of the signed-in account")["user"]
                              .toString();
  EXPECT_FALSE(user_id.isEmpty());

  // ---- the chat
  ASSERT_TRUE(driver_.wait_until(
      [](const Scene& s) {
        // "Lantern Bay" is not the "Lantern" typed into the dialog; the exact comparison keeps the
        // two apart.
        return s.shown("chat-pane") && s.text("sb-server-name") == "Lantern Bay" &&
               s.text("user-card-name") == kDisplayName && !s.with_prefix("msg-row-").empty();
      },
      "the chat with the server's channels and messages", 30s));
  const int dark_background = background_lightness(driver_.shoot("chat"), driver_.last());
  // The limits 60 here and 200 for the light theme lie far apart on the 0 to 255 scale, so small
  // colour changes do not upset the checks.
  EXPECT_LT(dark_background, 60) << "the dark theme at first";

  // ---- open #general from the sidebar
  QString general_row;
  // Rows are named by position, so the channel is found by what its row shows. Any row whose text
  // begins with the name qualifies and the last one wins; the exact check of the chat title after
  // the click catches a wrong choice.
  for (const QJsonObject& row : driver_.last().with_prefix("ch-cat-")) {
    const QString name = row["name"].toString();
    if (driver_.last().texts(name).startsWith(kChannelName)) general_row = name;
  }
  ASSERT_FALSE(general_row.isEmpty()) << "no sidebar row shows #" << kChannelName;
  ASSERT_TRUE(driver_.click(general_row));
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        return s.text("chat-title") == kChannelName && s.row_holding(reply_fragment) >= 0;
      },
      "#general with its newest message"));
  driver_.wait_for_log(
      [](const QJsonObject& l) {
        return is_ws(l, "FETCH_MESSAGES") && l["d"]["channelId"].toString() == kChannelId;
      },
      "FETCH_MESSAGES of #general");
  driver_.shoot("channel-opened");

  // ---- send a message with markdown
  ASSERT_TRUE(driver_.focus("composer-input"));
  ASSERT_TRUE(driver_.type(kMarkdown));
  // Return is pressed only once the composer holds the exact text, so a later mismatch in
  // SEND_MESSAGE points to sending and not to typing.
  ASSERT_TRUE(
      driver_.wait_until([](const Scene& s) { return s.text("composer-input") == kMarkdown; },
                         "the typed message in the composer"));
  ASSERT_TRUE(driver_.key("Return"));
  const QJsonObject sent = driver_.wait_for_log(
      [](const QJsonObject& l) {
        return is_ws(l, "SEND_MESSAGE") && l["d"]["content"].toString() == kMarkdown;
      },
      "SEND_MESSAGE with the markdown");
  EXPECT_EQ(sent["d"]["channelId"].toString(), kChannelId);
  // An absent key and a JSON null are different values in Qt, and both mean that the message is
  // not a reply.
  EXPECT_TRUE(sent["d"]["replyToId"].isUndefined() || sent["d"]["replyToId"].isNull());
  const QString markdown_plain = without_markers(kMarkdown);
  int markdown_row = -1;
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        // Set again on each poll, so it keeps the row from the scene that ended the wait. Matching
        // the text without markers also covers the strikethrough and code markers, which have no
        // check of their own below.
        markdown_row = s.row_holding(markdown_plain);
        return markdown_row >= 0 && s.text("composer-input").isEmpty();
      },
      "the sent message drawn with its markdown applied"));
  {
    const QString row = QStringLiteral("msg-row-%1").arg(markdown_row);
    EXPECT_TRUE(driver_.last().shown(row));
    EXPECT_FALSE(driver_.last().texts(row).contains("**")) << "the markers are not shown";
    EXPECT_TRUE(driver_.last().run(row, "driver")["bold"].toBool());
    EXPECT_TRUE(driver_.last().run(row, "tides")["italic"].toBool());
  }
  driver_.shoot("markdown-sent");

  // ---- reply to the newest message of someone else
  const int target_row = driver_.last().row_holding(reply_fragment);
  ASSERT_GE(target_row, 0);
  ASSERT_TRUE(row_action(target_row, "act-reply"));
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        return s.text("reply-bar-label") ==
                   "Replying to " + reply_target["authorName"].toString() &&
               s.focused("composer-input");
      },
      "the reply bar over the focused composer"));
  driver_.shoot("reply-bar");
  ASSERT_TRUE(driver_.type(kReply));
  ASSERT_TRUE(driver_.key("Return"));
  const QJsonObject replied = driver_.wait_for_log(
      [](const QJsonObject& l) {
        return is_ws(l, "SEND_MESSAGE") && l["d"]["content"].toString() == kReply;
      },
      "SEND_MESSAGE of the reply");
  // The fixture's id is the expected value, so this proves that the reply bar was tied to the
  // right message and not merely to the right author's name.
  EXPECT_EQ(replied["d"]["replyToId"].toString(), reply_target["id"].toString());
  int reply_row = -1;
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        reply_row = s.row_holding(kReply);
        return reply_row >= 0 && !s.shown("reply-bar") &&
               s.text(QStringLiteral("reply-author-%1").arg(reply_row)) ==
                   reply_target["authorName"].toString();
      },
      "the reply drawn under a quote of the message it answers"));
  driver_.shoot("reply-sent");

  // ---- react to the markdown message with the picker's first emoji
  markdown_row = driver_.last().row_holding(markdown_plain);
  ASSERT_GE(markdown_row, 0);
  ASSERT_TRUE(row_action(markdown_row, "act-react"));
  // For row 12 this is "ep-12-0". Which emoji comes first does not matter: the later checks use
  // the one named in the logged frame.
  const QString first_emoji = QStringLiteral("ep-%1-0").arg(markdown_row);
  ASSERT_TRUE(driver_.wait_until([&](const Scene& s) { return s.shown(first_emoji); },
                                 "the reaction picker"));
  driver_.shoot("reaction-picker");
  ASSERT_TRUE(driver_.click(first_emoji));
  const QJsonObject reacted = driver_.wait_for_log(
      [](const QJsonObject& l) { return is_ws(l, "REACTION_ADD"); }, "REACTION_ADD");
  const QString reacted_message = reacted["d"]["messageId"].toString();
  const QString emoji = reacted["d"]["emoji"].toString();
  EXPECT_FALSE(emoji.isEmpty());
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        // The row is looked up within each poll, so a timeline that moves while waiting does not
        // break the names built from it. The `row >= 0` test comes first to keep -1 out of those
        // names.
        const int row = s.row_holding(markdown_plain);
        return row >= 0 && s.shown(QStringLiteral("rxn-%1-0").arg(row)) &&
               !s.shown(QStringLiteral("emoji-picker-%1").arg(row));
      },
      "the reaction chip under the message"));
  driver_.shoot("reacted");

  // ---- attach a file through the file dialog, then send it
  const std::filesystem::path attachment = driver_.work() / kAttachmentName.toStdString();
  { std::ofstream(attachment) << "06:40 high water\n18:55 high water\n"; }
  ASSERT_TRUE(driver_.click("composer-attach-btn"));
  // The file dialog is a window of its own, so it is found by its title and given the focus before
  // the full path is typed.
  const auto dialog = driver_.wait_for_window_titled("Attach Files");
  ASSERT_TRUE(dialog.has_value());
  ASSERT_TRUE(driver_.focus_window(*dialog));
  ASSERT_TRUE(driver_.type(QString::fromStdString(attachment.string())));
  driver_.shoot("file-dialog", true);
  // Return opens the typed file; a Return that only closed the name completer's list is
  // followed by another.
  bool dialog_closed = false;
  // Up to three tries, each waiting up to 3 seconds for the window to go. The loop stops as soon
  // as it has closed, so that no spare Return lands in the main window.
  for (int attempt = 0; attempt < 3 && !dialog_closed; ++attempt) {
    ASSERT_TRUE(driver_.key("Return"));
    dialog_closed = wait_for([&] { return !driver_.window_titled_shown("Attach Files"); }, 3s);
  }
  ASSERT_TRUE(dialog_closed) << "the file dialog did not take the typed file";
  const QJsonObject uploaded = driver_.wait_for_log(
      [](const QJsonObject& l) {
        // The status is part of the match, so a refused upload does not count as the one waited
        // for.
        return l["path"].toString() == "/api/upload" && l["status"].toInt() == 200;
      },
      "POST /api/upload");
  EXPECT_EQ(uploaded["method"].toString(), "POST");
  EXPECT_TRUE(uploaded["body"]["parts"][0]["disposition"].toString().contains(kAttachmentName));
  // The file has two lines of 17 bytes, newline included, so 34 bytes must arrive. Such a small
  // size is also why the chip's status is expected to end in " B".
  EXPECT_EQ(uploaded["body"]["parts"][0]["bytes"].toInt(),
            static_cast<int>(std::filesystem::file_size(attachment)));
  ASSERT_TRUE(driver_.wait_until(
      [](const Scene& s) {
        return s.text("pend-att-name-0") == kAttachmentName &&
               s.text("pend-att-status-0").endsWith(" B");
      },
      "the uploaded file's chip in the composer"));
  driver_.shoot("file-attached");
  ASSERT_TRUE(driver_.focus("composer-input"));
  ASSERT_TRUE(driver_.type(kAttachmentNote));
  ASSERT_TRUE(driver_.key("Return"));
  const QJsonObject with_file = driver_.wait_for_log(
      [](const QJsonObject& l) {
        return is_ws(l, "SEND_MESSAGE") && l["d"]["content"].toString() == kAttachmentNote;
      },
      "SEND_MESSAGE with the attachment");
  EXPECT_EQ(with_file["d"]["attachmentIds"].toArray().size(), 1);
  ASSERT_TRUE(driver_.wait_until(
      [](const Scene& s) {
        const int row = s.row_holding(kAttachmentNote);
        return row >= 0 && s.shown(QStringLiteral("file-att-%1-0").arg(row)) &&
               !s.shown("pend-att-0");
      },
      "the message with its file in the timeline"));
  driver_.shoot("file-sent");

  // ---- a message another user posts, pushed by the server
  const QJsonObject pushed = driver_.push(kChannelId, kOtherUserId, kPushed);
  // The returned message supplies the id that is compared with the cached copy after the exit.
  ASSERT_FALSE(pushed.isEmpty());
  const QString pushed_plain = without_markers(kPushed);
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        const int row = s.row_holding(pushed_plain);
        return row >= 0 && s.shown(QStringLiteral("msg-row-%1").arg(row)) &&
               s.run(QStringLiteral("msg-row-%1").arg(row), "late")["italic"].toBool();
      },
      "the pushed message at the end of the timeline"));
  {
    const int row = driver_.last().row_holding(pushed_plain);
    EXPECT_EQ(driver_.last().text(QStringLiteral("msg-author-%1").arg(row)), kOtherUserName);
  }
  driver_.shoot("message-received");

  // ---- search
  ASSERT_TRUE(driver_.click("hdr-search-btn"));
  ASSERT_TRUE(driver_.wait_until([](const Scene& s) { return s.focused("search-input"); },
                                 "the search panel with its field focused"));
  ASSERT_TRUE(driver_.type(kSearch));
  ASSERT_TRUE(driver_.key("Return"));
  const QJsonObject searched =
      driver_.wait_for_log([](const QJsonObject& l) { return is_ws(l, "SEARCH"); }, "SEARCH");
  EXPECT_EQ(searched["d"]["query"].toString(), kSearch);
  ASSERT_TRUE(driver_.wait_until(
      [](const Scene& s) {
        // The count must read `1 result(s) for "tides"`. The first 16 characters of the
        // marker-free message, "Morning from the", identify the result.
        return s.text("search-count") == QStringLiteral("1 result(s) for \"%1\"").arg(kSearch) &&
               s.texts("sr-item-0").contains(without_markers(kMarkdown).left(16));
      },
      "one search result: the markdown message"));
  driver_.shoot("search-results");
  ASSERT_TRUE(driver_.click("close-search-drawer"));
  ASSERT_TRUE(driver_.wait_until([](const Scene& s) { return !s.shown("search-panel"); },
                                 "the search panel closed"));

  // ---- settings: switch to the light theme
  ASSERT_TRUE(driver_.click("rail-settings-btn"));
  ASSERT_TRUE(driver_.wait_until([](const Scene& s) { return s.shown("set-dark-mode"); },
                                 "the settings dialog"));
  driver_.shoot("settings-dark");
  ASSERT_TRUE(driver_.click("set-dark-mode"));
  // The switch counts as done once it is on disk. A missing file or key reads as undefined, which
  // is not equal to false, so polling goes on until the value is really written.
  const auto settings_file = driver_.data_dir() / "desktop-settings.json";
  ASSERT_TRUE(
      wait_for([&] { return read_json(settings_file)["dark_mode"] == QJsonValue(false); }, 10s))
      << "the settings file never said dark_mode false";
  // The wait above watched the file and not the window, so the scene has to be read again before
  // the screenshot.
  driver_.look();
  driver_.shoot("settings-light");
  ASSERT_TRUE(driver_.click("modal-close-btn"));
  // The dialog has to be gone before the background is sampled, or it could change the pixel that
  // is read.
  ASSERT_TRUE(driver_.wait_until([](const Scene& s) { return !s.shown("modal-card"); },
                                 "the settings dialog closed"));
  EXPECT_GT(background_lightness(driver_.shoot("light-theme"), driver_.last()), 200)
      << "the light theme's background";

  // ---- quit from the tray menu
  EXPECT_EQ(quit_from_tray("tray-menu"), 0) << "the program's exit code";

  // ---- after exit: the settings file and the cached messages
  {
    const QJsonObject settings = read_json(settings_file);
    EXPECT_EQ(settings["dark_mode"], QJsonValue(false));
    const QString server_id = settings["last_active_server_id"].toString();
    EXPECT_FALSE(server_id.isEmpty());
    // The channel is stored under the server's id, which the test does not know beforehand; it
    // takes it from `last_active_server_id` in the same file.
    EXPECT_EQ(settings["last_channel_by_server"][server_id].toString(), kChannelId);
  }
  // Read only after the program has exited, when it can write no more. `cached` must stay alive
  // and unchanged as long as the pointers from find_content are used.
  const auto cached = cached_messages(driver_.data_dir() / "korvel-desktop.db", kChannelId);
  const QJsonObject* own = find_content(cached, kMarkdown);
  ASSERT_NE(own, nullptr) << "the markdown message is cached";
  EXPECT_EQ((*own)["author_id"].toString(), user_id);
  EXPECT_EQ((*own)["id"].toString(), reacted_message) << "the reaction went to that message";
  // Exactly one entry also rules out that the same reaction was stored twice.
  ASSERT_EQ((*own)["reactions"].toArray().size(), 1);
  EXPECT_EQ((*own)["reactions"][0]["emoji"].toString(), emoji);
  const QJsonObject* reply = find_content(cached, kReply);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ((*reply)["reply_to_id"].toString(), reply_target["id"].toString());
  const QJsonObject* filed = find_content(cached, kAttachmentNote);
  ASSERT_NE(filed, nullptr);
  ASSERT_EQ((*filed)["attachments"].toArray().size(), 1);
  EXPECT_EQ((*filed)["attachments"][0]["filename"].toString(), kAttachmentName);
  const QJsonObject* received = find_content(cached, kPushed);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ((*received)["author_id"].toString(), kOtherUserId);
  EXPECT_EQ((*received)["id"].toString(), pushed["id"].toString());

  // ---- a second start on the same directory while the server is gone
  ASSERT_EQ(driver_.stop_server(), 0);
  ASSERT_TRUE(driver_.start_program("vessamy-second"));
  ASSERT_TRUE(driver_.wait_until(
      [&](const Scene& s) {
        return s.window_visible() && s.text("chat-title") == kChannelName &&
               s.text("user-card-name") == kDisplayName && s.row_holding(pushed_plain) >= 0;
      },
      "the last chat, from the cache", 30s));
  // Kept in a variable of its own so that the checks below all look at the same scene.
  const Scene second = driver_.last();
  const int last_row = second.row_holding(pushed_plain);
  EXPECT_TRUE(second.shown(QStringLiteral("msg-row-%1").arg(last_row)))
      << "the newest message is in view, as it was when the program quit";
  // These two rows only have to be in the timeline. Unlike the newest message, they may be
  // scrolled out of view.
  EXPECT_GE(second.row_holding(kAttachmentNote), 0);
  EXPECT_GE(second.row_holding(kReply), 0);
  EXPECT_GT(background_lightness(driver_.shoot("second-start"), second), 200)
      << "the light theme kept";
  EXPECT_EQ(quit_from_tray("second-start-tray-menu"), 0) << "the second program's exit code";
}

}  // namespace
}  // namespace korvel::desktop::e2e
