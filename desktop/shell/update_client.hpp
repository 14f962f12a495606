#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::desktop {

// How the updater talks to its server: libcurl with the REST clients' TLS settings (peer
// and host name verified, http and https only, the process-wide TLS set-up), but with the
// body handed over as it arrives, so that a download streams to disk, and with the moment
// the status arrived known, so that a failure before the reply and one while reading the
// body can be told apart. Redirects are never followed: the manifest and the download must
// come from the URL that was checked, so a 3xx reply is just a status.
struct UpdateClientOptions {
  std::string user_agent;
  // The whole request, connecting included, until the body has been read (the manifest).
  std::optional<std::chrono::milliseconds> total_timeout;
  // No byte received for this long fails the request (the download).
  std::optional<std::chrono::milliseconds> stall_timeout;
  std::chrono::milliseconds connect_timeout{30000};
  // A certificate authority file used in place of the system's (a test server's).
  std::optional<std::string> ca_file;
};

class UpdateClient {
 public:
  // Fails with the HTTP client's text when the options cannot make a client (a User-Agent
  // that is not a valid header value).
  static std::expected<UpdateClient, std::string> build(UpdateClientOptions options);

  // How a GET ended. `status` is set once the reply's status line and headers arrived;
  // `error` is the transfer's failure, before or after that point.
  struct Result {
    std::optional<std::uint16_t> status;
    std::optional<std::string> error;
  };

  // Receives the body in chunks; returning an error text stops the transfer, and that text
  // becomes the result's error.
  using BodySink = std::function<std::optional<std::string>(std::string_view chunk)>;
  // Called once with the status, before any body; an error text stops the transfer.
  using StatusSink = std::function<std::optional<std::string>(std::uint16_t status)>;

  Result get(const std::string& url, const StatusSink& on_status, const BodySink& on_body) const;

  const UpdateClientOptions& options() const { return options_; }

 private:
  explicit UpdateClient(UpdateClientOptions options) : options_(std::move(options)) {}
  UpdateClientOptions options_;
};

}  // namespace korvel::desktop
