// The end-to-end driver: child processes, xdotool, the item-geometry hook, the server's log.
#include "desktop/ui/tests/e2e/e2e_driver.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <fstream>

namespace korvel::desktop::e2e {

namespace {

// The conversion goes through std::string, which fromStdString reads as UTF-8.
QString path_text(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// A missing or non-numeric key reads as 0, so an incomplete entry gives an empty rectangle rather
// than an error.
QRectF rect_of(const QJsonObject& entry) {
  return QRectF(entry["x"].toDouble(), entry["y"].toDouble(), entry["width"].toDouble(),
                entry["height"].toDouble());
}

// Expects "shown" to be [x, y, width, height]. An absent key or a null reads as an empty array, so
// both come out as nullopt, the one sign for "nothing of it can be seen" that shown() and centre()
// rely on.
std::optional<QRectF> shown_of(const QJsonObject& entry) {
  const QJsonArray shown = entry["shown"].toArray();
  if (shown.size() != 4) return std::nullopt;
  return QRectF(shown[0].toDouble(), shown[1].toDouble(), shown[2].toDouble(), shown[3].toDouble());
}

}  // namespace

// ---- Scene ------------------------------------------------------------------------------

Scene::Scene(QJsonObject answer) : answer_(std::move(answer)) {
  // Reads from the member, because the parameter has already been moved from. An answer without
  // these keys leaves an empty window object and no items.
  window_ = answer_["window"].toObject();
  for (const QJsonValue& value : answer_["items"].toArray()) items_.push_back(value.toObject());
}

QRect Scene::window_rect() const {
  return rect_of(window_).toRect();
}

// The pointer leads into items_, so it lasts only as long as this Scene; keep the Scene in a
// variable instead of calling this on the temporary that look() returns.
const QJsonObject* Scene::item(const QString& name) const {
  for (const QJsonObject& entry : items_) {
    if (entry["name"].toString() == name) return &entry;
  }
  return nullptr;
}

bool Scene::shown(const QString& name) const {
  const QJsonObject* entry = item(name);
  return entry != nullptr && shown_of(*entry).has_value();
}

bool Scene::drawn(const QString& name) const {
  // shown() has already established that the item exists, which is what allows the dereference. A
  // missing opacity reads as 0 and counts as not drawn.
  return shown(name) && item(name)->value("opacity").toDouble() > 0.0;
}

bool Scene::focused(const QString& name) const {
  const QJsonObject* entry = item(name);
  return entry != nullptr && entry->value("focus").toBool();
}

// An absent item and an item with empty text both compare equal to an empty string; use item()
// where the difference matters.
QString Scene::text(const QString& name) const {
  const QJsonObject* entry = item(name);
  return entry == nullptr ? QString() : entry->value("text").toString();
}

QString Scene::texts(const QString& name) const {
  const QJsonObject* entry = item(name);
  if (entry == nullptr) return {};
  QString joined;
  for (const QJsonValue& run : entry->value("texts").toArray()) {
    // The runs are joined in the answer's order with nothing between them: "Hello " and "world"
    // give "Hello world", while "Hello" and "world" give "Helloworld".
    joined += run.toObject()["text"].toString();
  }
  return joined;
}

QJsonObject Scene::run(const QString& name, const QString& run_text) const {
  const QJsonObject* entry = item(name);
  if (entry == nullptr) return {};
  for (const QJsonValue& run : entry->value("texts").toArray()) {
    // Only the item's own text is trimmed, so a run_text with spaces at either end never matches.
    // With several equal runs the first is returned.
    if (run.toObject()["text"].toString().trimmed() == run_text) return run.toObject();
  }
  return {};
}

std::vector<QJsonObject> Scene::with_prefix(const QString& prefix) const {
  std::vector<QJsonObject> found;
  for (const QJsonObject& entry : items_) {
    if (entry["name"].toString().startsWith(prefix)) found.push_back(entry);
  }
  // The answer's order need not be the order on the screen, so the items are sorted by their top
  // edge. The stable sort keeps items with equal y in the order of the answer.
  std::stable_sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return a["y"].toDouble() < b["y"].toDouble();
  });
  return found;
}

int Scene::row_holding(const QString& fragment) const {
  static const QString prefix = QStringLiteral("msg-row-");
  for (const QJsonObject& row : with_prefix(prefix)) {
    const QString name = row["name"].toString();
    // Rows come top to bottom, so the uppermost match wins. The prefix is 8 characters long:
    // "msg-row-12" leaves "12" and returns 12. A fragment may span several text runs, since
    // texts() joins them.
    if (texts(name).contains(fragment)) return name.mid(prefix.size()).toInt();
  }
  return -1;
}

std::optional<QPoint> Scene::centre(const QString& name) const {
  const QJsonObject* entry = item(name);
  if (entry == nullptr) return std::nullopt;
  const auto shown = shown_of(*entry);
  if (!shown) return std::nullopt;
  const QPointF middle = shown->center();
  // The shown rectangle is relative to the window's content, so the window's corner is added to
  // get screen coordinates. With the window at (100, 50) and a shown part of 10, 20, 30, 41, the
  // middle is (25, 40.5), cut to (25, 40), and the result is (125, 90).
  return window_rect().topLeft() +
         QPoint(static_cast<int>(middle.x()), static_cast<int>(middle.y()));
}

std::optional<QRect> Scene::widget(const QString& kind, const QString& text) const {
  for (const QJsonValue& value : answer_["widgets"].toArray()) {
    const QJsonObject entry = value.toObject();
    if (entry["kind"].toString() != kind) continue;
    if (!text.isEmpty() && entry["text"].toString() != text) continue;
    // Returned as reported, without the window's corner that centre() adds. An empty text matches
    // any widget of the kind, and the first one found is taken.
    return rect_of(entry).toRect();
  }
  return std::nullopt;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it runs at least once even with a limit of zero,
  // and once more after the last pause. A slow condition can overrun the limit, because the time
  // is only read between calls.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    // Waits by running the event loop rather than sleeping; the network reply in push() and the
    // process states watched through here advance only while events are handled.
    QTest::qWait(50);
  }
  return true;
}

// ---- Driver -----------------------------------------------------------------------------

Driver::Driver(std::filesystem::path work, std::filesystem::path screens)
    : work_(std::move(work)), screens_(std::move(screens)) {
  std::error_code ignored;
  // Deletes everything below work_, so it must be a directory that belongs to the test alone. A
  // failure to delete is ignored, but the create_directories calls below throw on failure.
  std::filesystem::remove_all(work_, ignored);
  std::filesystem::create_directories(work_);
  std::filesystem::create_directories(screens_);
  // The screenshots of an earlier run, so that none of them passes for this run's.
  for (const auto& entry : std::filesystem::directory_iterator(screens_)) {
    // Other files in the directory are left alone; the prefix must stay the same as the one
    // shoot() writes.
    if (entry.path().filename().string().starts_with("e2e-")) {
      std::filesystem::remove(entry.path(), ignored);
    }
  }
  // look() derives the request and partial file names from this path, and start_program() hands
  // the same path to the program.
  geometry_ = work_ / "geometry.json";
  server_log_ = work_ / "server-log.jsonl";
}

Driver::~Driver() {
  // Only the two children of this test, by their own handles.
  for (QProcess* child : {&program_, &server_}) {
    if (child->state() == QProcess::NotRunning) continue;
    child->terminate();
    // Each child gets five seconds to end by itself before it is killed, and the wait after kill()
    // collects it before the QProcess members are destroyed.
    if (!child->waitForFinished(5000)) {
      child->kill();
      child->waitForFinished(5000);
    }
  }
}

bool Driver::start_server() {
  server_.setProgram(QStringLiteral(VESSAMY_LOCAL_SERVER_PROGRAM));
  server_.setArguments({"--port", "0", "--fixture", QStringLiteral(VESSAMY_LOCAL_SERVER_FIXTURE),
                        "--log", path_text(server_log_)});
  // Only standard error goes to a file; standard output stays a pipe because the address is read
  // from it below.
  server_.setStandardErrorFile(path_text(work_ / "server-stderr.log"));
  server_.start();
  if (!server_.waitForStarted(10000)) {
    ADD_FAILURE() << "the local server did not start: " << server_.errorString().toStdString();
    return false;
  }
  // Its first line names the address.
  const bool read = wait_for([&] { return server_.canReadLine(); }, 10s);
  // canReadLine() holds only for a complete line, so the address is never cut short. On a time-out
  // the line stays empty, fails the prefix test and is reported there.
  const QString line = read ? QString::fromUtf8(server_.readLine()).trimmed() : QString();
  static const QString prefix = QStringLiteral("listening on ");
  if (!line.startsWith(prefix)) {
    ADD_FAILURE() << "the local server's first line: \"" << line.toStdString() << "\"";
    return false;
  }
  base_url_ = line.mid(prefix.size());
  return true;
}

// A server that has already ended just yields its exit code. Otherwise -1 means that it was still
// running after ten seconds or was ended by the signal itself, so the server must handle SIGTERM
// and exit normally to give its own code.
int Driver::stop_server() {
  if (server_.state() == QProcess::NotRunning) return server_.exitCode();
  server_.terminate();
  if (!server_.waitForFinished(10000)) return -1;
  return server_.exitStatus() == QProcess::NormalExit ? server_.exitCode() : -1;
}

std::vector<QJsonObject> Driver::log() const {
  std::vector<QJsonObject> lines;
  std::ifstream in(server_log_);
  std::string line;
  while (std::getline(in, line)) {
    // The server may be writing while this reads. A half-written last line does not parse, is
    // skipped here, and turns up on a later call, since each call reads the file from its start.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
    if (doc.isObject()) lines.push_back(doc.object());
  }
  return lines;
}

QJsonObject Driver::wait_for_log(const std::function<bool(const QJsonObject&)>& match,
                                 const QString& what, std::chrono::milliseconds limit) {
  QJsonObject found;
  const bool seen = wait_for(
      [&] {
        // Searches the whole log, including lines written before this call, and takes the earliest
        // match. To wait for a repeated request, `match` has to tell the new line from the old
        // ones.
        for (const QJsonObject& line : log()) {
          if (match(line)) {
            found = line;
            return true;
          }
        }
        return false;
      },
      limit);
  if (!seen) ADD_FAILURE() << "the server's log never showed " << what.toStdString();
  return found;
}

QJsonObject Driver::push(const QString& channel, const QString& author, const QString& content) {
  QNetworkAccessManager network;
  // base_url_ is filled by start_server(), which must have succeeded first.
  QNetworkRequest request(QUrl(base_url_ + "/test/push"));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  const QJsonObject body{{"channelId", channel}, {"authorId", author}, {"content", content}};
  QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson());
  const bool done = wait_for([&] { return reply->isFinished(); }, 10s);
  QJsonObject answer;
  if (done && reply->error() == QNetworkReply::NoError) {
    // A successful reply whose body is not a JSON object gives an empty object without a failure.
    answer = QJsonDocument::fromJson(reply->readAll()).object();
  } else {
    ADD_FAILURE() << "POST /test/push: " << reply->errorString().toStdString();
  }
  reply->deleteLater();
  return answer;
}

bool Driver::start_program(const QString& log_name) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Tells the program where to write its answers; look() polls this same file.
  environment.insert("VESSAMY_TEST_ITEM_GEOMETRY", path_text(geometry_));
  environment.insert("QT_QUICK_CONTROLS_STYLE", "Basic");
  program_.setProcessEnvironment(environment);
  program_.setProgram(QStringLiteral(VESSAMY_PROGRAM_PATH));
  program_.setArguments({"--data-dir", path_text(data_dir()), "--disable-auto-update"});
  // The default mode empties the file, so starting the program again under the same log_name loses
  // the earlier log.
  program_.setStandardOutputFile(path_text(work_ / (log_name.toStdString() + ".log")));
  program_.setStandardErrorFile(path_text(work_ / (log_name.toStdString() + ".log")),
                                QIODevice::Append);
  program_.start();
  if (!program_.waitForStarted(10000)) {
    ADD_FAILURE() << "vessamy did not start: " << program_.errorString().toStdString();
    return false;
  }
  // True says only that the process began. Its window may not exist yet, so use wait_until()
  // before clicking.
  return true;
}

int Driver::wait_for_program_exit(std::chrono::milliseconds limit) {
  if (!wait_for([&] { return program_.state() == QProcess::NotRunning; }, limit)) return -1;
  return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
}

Scene Driver::look(std::chrono::milliseconds limit) {
  // The number ties an answer to its request: while waiting for "2", an answer marked "1" still in
  // the file is passed over. The counter belongs to the driver and goes on across program
  // restarts, so an earlier program's answer is not mistaken for a new one.
  const QString request = QString::number(++requests_);
  const std::filesystem::path request_file = geometry_.string() + ".request";
  {
    // Written under another name and renamed, so the hook never reads half of it.
    const std::filesystem::path partial = geometry_.string() + ".partial";
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the rename.
    std::ofstream(partial) << request.toStdString();
    std::filesystem::rename(partial, request_file);
  }
  Scene scene;
  const bool answered = wait_for(
      [&] {
        QFile file(path_text(geometry_));
        if (!file.open(QIODevice::ReadOnly)) return false;
        // An answer caught half-written parses to an empty object, whose request number does not
        // match, so the polling goes on.
        const QJsonObject answer = QJsonDocument::fromJson(file.readAll()).object();
        if (answer["request"].toString() != request) return false;
        scene = Scene(answer);
        return true;
      },
      limit);
  if (!answered) {
    ADD_FAILURE() << "the program's geometry hook did not answer request " << request.toStdString()
                  << (program_running() ? "" : " (the program is not running)");
    std::error_code ignored;
    // Withdraws the unanswered request so that it does not lie there for a program started later.
    std::filesystem::remove(request_file, ignored);
  }
  // Replaced on a time-out too, by an empty scene, which makes shoot() take the whole screen.
  last_ = scene;
  return scene;
}

bool Driver::wait_until(const std::function<bool(const Scene&)>& condition, const QString& what,
                        std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked before every look, so a program that has ended is reported at once instead of after
    // look()'s own time-out.
    if (!program_running()) {
      ADD_FAILURE() << "the program ended while waiting for " << what.toStdString();
      return false;
    }
    // look() has its own limit of 10 s, so the total can exceed `limit`: with 5 s, an unanswered
    // look begun at 4 s ends at 14 s. Such a look records a failure even if a later one succeeds.
    const Scene scene = look();
    if (!scene.empty() && condition(scene)) return true;
    if (std::chrono::steady_clock::now() >= until) break;
    QTest::qWait(100);
  }
  shoot("timed-out");
  ADD_FAILURE() << "timed out waiting for " << what.toStdString();
  return false;
}

bool Driver::xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  tool.start("xdotool", arguments);
  if (!tool.waitForStarted(5000)) {
    ADD_FAILURE() << "xdotool could not be run (scripts/setup installs it)";
    return false;
  }
  // Blocks without running this process's event loop. The time includes whatever the tool does,
  // typing delays among them.
  if (!tool.waitForFinished(15000) || tool.exitCode() != 0) {
    ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " failed";
    return false;
  }
  return true;
}

bool Driver::move_to(QPoint at) {
  return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

bool Driver::click_at(QPoint at, int button) {
  // The click goes wherever the pointer is, so it is skipped when the move failed. Buttons have
  // X's numbers: 1 left, 2 middle, 3 right.
  return move_to(at) && xdotool({"click", QString::number(button)});
}

bool Driver::click(const QString& name, int button) {
  // Looks once and does not wait for the item to appear, so wait for it first. The fresh look
  // keeps a stale position from being clicked.
  const Scene scene = look();
  const auto at = scene.centre(name);
  if (!at) {
    ADD_FAILURE() << name.toStdString() << " is not shown, so it cannot be clicked";
    return false;
  }
  return click_at(*at, button);
}

bool Driver::hover(const QString& name) {
  const Scene scene = look();
  const auto at = scene.centre(name);
  if (!at) {
    ADD_FAILURE() << name.toStdString() << " is not shown, so the pointer cannot rest on it";
    return false;
  }
  return move_to(*at);
}

bool Driver::focus(const QString& name) {
  // The look inside click() also sets last_, which supplies the window state and id used below.
  if (!click(name)) return false;
  // Without a window manager a click may leave the keyboard focus on another window.
  if (!last_.window_active()) focus_window(last_.window_id());
  return wait_until([&](const Scene& s) { return s.focused(name); }, name + " focused", 5s);
}

bool Driver::type(const QString& text) {
  // The "--" lets a text that begins with a dash be typed instead of read as an option. At 12 ms a
  // key, about 1250 characters use up the 15 s that xdotool() allows, so longer texts need several
  // calls.
  return xdotool({"type", "--delay", "12", "--", text});
}

bool Driver::key(const QString& keys) {
  // `keys` is passed as one argument, so it names one key or one chord such as "ctrl+a", not a
  // sequence.
  return xdotool({"key", "--delay", "20", keys});
}

bool Driver::focus_window(const QString& id) {
  return xdotool({"windowfocus", "--sync", id});
}

std::optional<QString> Driver::window_titled(const QString& title) {
  QProcess tool;
  // xdotool takes a regular expression, so the title is escaped and anchored: "a.b" becomes
  // "^a\.b$" and matches neither "axb" nor "a.b.c".
  tool.start("xdotool",
             {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
  // xdotool exits with 1 when nothing matches.
  if (!tool.waitForFinished(5000) || tool.exitCode() != 0) return std::nullopt;
  const QStringList ids =
      QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  if (ids.isEmpty()) return std::nullopt;
  return ids.constFirst().trimmed();
}

std::optional<QString> Driver::wait_for_window_titled(const QString& title,
                                                      std::chrono::milliseconds limit) {
  std::optional<QString> id;
  // The condition stores each result in `id`, so the window found by the last poll is the one
  // returned.
  if (!wait_for([&] { return (id = window_titled(title)).has_value(); }, limit)) {
    ADD_FAILURE() << "no window titled \"" << title.toStdString() << "\" appeared";
  }
  return id;
}

QImage Driver::shoot(const QString& step, bool whole_screen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    ADD_FAILURE() << "no screen to grab";
    return {};
  }
  QRect area = screen->geometry();
  // Uses the window's place from the last look, so look again first if it may have moved. The part
  // outside the screen is cut off.
  if (!whole_screen && !last_.empty() && last_.window_visible()) {
    area = last_.window_rect().intersected(area);
  }
  // The root window's pixels: what the X server shows, the program's frames included.
  const QImage shot =
      screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  // The number is padded to two digits so that names sort in order: the third shot, for step
  // "login", is e2e-03-login.png.
  const QString file = path_text(screens_) +
                       QStringLiteral("/e2e-%1-%2.png").arg(++shots_, 2, 10, QChar('0')).arg(step);
  // A failed save is recorded but does not stop the test, and the caller still gets the image.
  EXPECT_TRUE(shot.save(file)) << file.toStdString();
  return shot;
}

}  // namespace korvel::desktop::e2e
