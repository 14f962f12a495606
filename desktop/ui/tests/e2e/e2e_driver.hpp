// The driver of the end-to-end test: the local chat server and the real program as child
// processes, the pointer and keyboard through xdotool, where the program's named items are
// (its item-geometry hook), the server's request log and screenshots of the screen.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace korvel::desktop::e2e {

using namespace std::chrono_literals;

// One answer of the program's item-geometry hook.
class Scene {
 public:
  Scene() = default;
  explicit Scene(QJsonObject answer);

  bool empty() const { return answer_.isEmpty(); }
  bool window_visible() const { return window_["visible"].toBool(); }
  bool window_active() const { return window_["active"].toBool(); }
  QString window_id() const { return window_["id"].toString(); }
  // The window's content on the screen.
  QRect window_rect() const;

  // The first item of that name, or nullptr.
  const QJsonObject* item(const QString& name) const;
  // Whether the item is there with a part of it inside the window and its clipping parents.
  bool shown(const QString& name) const;
  // Shown and drawn (its opacity above zero).
  bool drawn(const QString& name) const;
  bool focused(const QString& name) const;
  QString text(const QString& name) const;
  // The texts of the unnamed text items under the item, joined.
  QString texts(const QString& name) const;
  // The unnamed text item under `name` whose text is `run`, or an empty object.
  QJsonObject run(const QString& name, const QString& run) const;
  // The items whose names begin with `prefix`, top to bottom.
  std::vector<QJsonObject> with_prefix(const QString& prefix) const;
  // The number after "msg-row-" of the message row whose body holds `fragment`, or -1.
  int row_holding(const QString& fragment) const;
  // The middle of the shown part of the item, on the screen.
  std::optional<QPoint> centre(const QString& name) const;
  // A tray icon or menu action ("tray-icon", "menu-action" with its text), on the screen.
  std::optional<QRect> widget(const QString& kind, const QString& text = {}) const;

 private:
  QJsonObject answer_;
  QJsonObject window_;
  std::vector<QJsonObject> items_;
};

// Polls `condition` every 50 ms (processing this process's events) until it holds or the
// time is up.
bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit);

class Driver {
 public:
  // Everything of one run goes under `work` (emptied first); screenshots go to `screens`.
  Driver(std::filesystem::path work, std::filesystem::path screens);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  const std::filesystem::path& work() const { return work_; }
  std::filesystem::path data_dir() const { return work_ / "data"; }

  // ---- the local chat server
  // Starts it with its request log; false (with the reason recorded) when it did not come up.
  bool start_server();
  // SIGTERM and its exit; its exit code.
  int stop_server();
  const QString& base_url() const { return base_url_; }
  // Every line of its request log so far.
  std::vector<QJsonObject> log() const;
  // Waits for a log line that `match` accepts and returns it (an empty object on time-out).
  QJsonObject wait_for_log(const std::function<bool(const QJsonObject&)>& match,
                           const QString& what, std::chrono::milliseconds limit = 15s);
  // POST /test/push: a message from another user, pushed by the server; its reply.
  QJsonObject push(const QString& channel, const QString& author, const QString& content);

  // ---- the program
  bool start_program(const QString& log_name);
  // Waits for it to end; its exit code, or -1 when it did not end normally in time.
  int wait_for_program_exit(std::chrono::milliseconds limit = 20s);
  bool program_running() const { return program_.state() != QProcess::NotRunning; }

  // ---- looking at the window
  // Asks the hook for the window's items and waits for the answer (an empty scene after the
  // time-out, with a failure recorded).
  Scene look(std::chrono::milliseconds limit = 10s);
  // Looks until `condition` holds; records a failure naming `what` (with the last scene's
  // names) and returns false on time-out. `last()` is the last scene seen.
  bool wait_until(const std::function<bool(const Scene&)>& condition, const QString& what,
                  std::chrono::milliseconds limit = 15s);
  const Scene& last() const { return last_; }

  // ---- the pointer and the keyboard
  bool xdotool(const QStringList& arguments);
  bool click_at(QPoint at, int button = 1);
  bool move_to(QPoint at);
  // Clicks the middle of the item's shown part; false when it is not shown.
  bool click(const QString& name, int button = 1);
  bool hover(const QString& name);
  // Clicks the item and waits until it has the keyboard focus.
  bool focus(const QString& name);
  bool type(const QString& text);
  bool key(const QString& keys);
  // Gives the keyboard focus to a native window (there is no window manager to do it).
  bool focus_window(const QString& id);
  // The id of a visible window of that exact title, if there is one now.
  std::optional<QString> window_titled(const QString& title);
  bool window_titled_shown(const QString& title) { return window_titled(title).has_value(); }
  // The id of a visible window of that exact title, waiting for it to appear.
  std::optional<QString> wait_for_window_titled(const QString& title,
                                                std::chrono::milliseconds limit = 15s);

  // ---- screenshots
  // Grabs the window's place on the screen (the whole screen when `whole_screen`) and writes
  // it to screens/e2e-<nn>-<step>.png; numbered in the order taken.
  QImage shoot(const QString& step, bool whole_screen = false);

 private:
  std::filesystem::path work_;
  std::filesystem::path screens_;
  std::filesystem::path geometry_;
  std::filesystem::path server_log_;
  QProcess server_;
  QProcess program_;
  QString base_url_;
  Scene last_;
  int requests_ = 0;
  int shots_ = 0;
};

}  // namespace korvel::desktop::e2e
