#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "desktop/shell/platform/linux/runtime_dir.hpp"
#include "desktop/shell/platform/single_instance.hpp"

namespace korvel::desktop::platform {

namespace {

using linux_desktop::instance_file_stem;
using linux_desktop::runtime_directory;

constexpr char kRaiseRequest[] = "raise\n";
constexpr std::size_t kRaiseRequestLength = sizeof kRaiseRequest - 1;

// The lock is the open file description's: closing the file releases it, also when the
// process dies. The file itself stays, so that no start can race an unlink.
class LockFileGuard final : public InstanceGuard {
 public:
  explicit LockFileGuard(int fd) : fd_(fd) {}
  ~LockFileGuard() override { ::close(fd_); }
  LockFileGuard(const LockFileGuard&) = delete;
  LockFileGuard& operator=(const LockFileGuard&) = delete;

 private:
  int fd_;
};

std::optional<std::string> socket_path(std::string_view name) {
  auto dir = runtime_directory();
  if (!dir) return std::nullopt;
  return (*dir / (instance_file_stem(name) + ".sock")).string();
}

// The socket is made under a name of its own and then renamed into place, so that it
// replaces at once whatever an ended instance left there. Qt removes the name it listened
// under when the server closes; that is the staging name, long gone by then, so an instance
// that ends cannot remove the socket of the one that followed it. (After a self-update the
// relaunched program listens while the program it replaces is still quitting.)
class LocalRaiseServer final : public RaiseRequests {
 public:
  explicit LocalRaiseServer(std::function<void()> raise) : raise_(std::move(raise)) {
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { accept(); });
  }

  ~LocalRaiseServer() override {
    server_.close();
    // The socket file goes with the server only while it is still this server's.
    struct stat info = {};
    if (published_ && ::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
      ::unlink(path_.c_str());
    }
  }
  LocalRaiseServer(const LocalRaiseServer&) = delete;
  LocalRaiseServer& operator=(const LocalRaiseServer&) = delete;

  bool listen(const std::string& path) {
    static std::atomic<unsigned> servers = 0;
    const std::string staging =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(servers++);
    const QString staging_name = QString::fromStdString(staging);
    QLocalServer::removeServer(staging_name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(staging_name)) return false;
    struct stat info = {};
    if (::lstat(staging.c_str(), &info) != 0 || ::rename(staging.c_str(), path.c_str()) != 0) {
      server_.close();
      return false;
    }
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    published_ = true;
    return true;
  }

 private:
  void accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        // A request is one short line; anything longer is not one of ours.
        if (socket->bytesAvailable() < static_cast<qint64>(kRaiseRequestLength)) return;
        const QByteArray request = socket->read(kRaiseRequestLength);
        socket->disconnectFromServer();
        if (request == QByteArray(kRaiseRequest, kRaiseRequestLength)) raise_();
      });
    }
  }

  QLocalServer server_;
  std::function<void()> raise_;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool published_ = false;
};

}  // namespace

InstanceClaim claim_single_instance(std::string_view name) {
  auto dir = runtime_directory();
  if (!dir) return {InstanceClaim::Outcome::Failed, {}};
  const std::filesystem::path lock_path = *dir / (instance_file_stem(name) + ".lock");
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {InstanceClaim::Outcome::Failed, {}};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    return {InstanceClaim::Outcome::Only, std::make_unique<LockFileGuard>(fd)};
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return {InstanceClaim::Outcome::AlreadyRunning, {}};
  return {InstanceClaim::Outcome::Failed, {}};
}

void raise_running_instance(std::string_view name, std::string_view /*window_class_prefix*/,
                            std::string_view /*window_title*/) {
  // No Qt application exists yet in a start that is about to exit, so this is a plain
  // socket. Every failure means there is nothing to raise.
  auto path = socket_path(name);
  sockaddr_un address = {};
  if (!path || path->size() >= sizeof address.sun_path) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    [[maybe_unused]] const ssize_t written =
        ::send(fd, kRaiseRequest, kRaiseRequestLength, MSG_NOSIGNAL);
  }
  ::close(fd);
}

std::unique_ptr<RaiseRequests> listen_for_raise_requests(std::string_view name,
                                                         std::function<void()> raise) {
  auto path = socket_path(name);
  if (!path) return nullptr;
  auto server = std::make_unique<LocalRaiseServer>(std::move(raise));
  if (!server->listen(*path)) return nullptr;
  return server;
}

}  // namespace korvel::desktop::platform
