#include "desktop/shell/update_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

#include "core/engine/rest.hpp"

namespace korvel::desktop {

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
  CURL* curl = nullptr;
  const UpdateClient::StatusSink* on_status = nullptr;
  const UpdateClient::BodySink* on_body = nullptr;
  std::optional<std::chrono::milliseconds> stall_timeout;
  Clock::time_point last_data = Clock::now();
  std::optional<std::uint16_t> status;
  std::optional<std::string> stopped;  // our own reason for ending the transfer
  bool stalled = false;

  // The final status once its headers are complete (interim 1xx replies are skipped).
  bool take_status() {
    if (status) return true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 999) return true;
    status = static_cast<std::uint16_t>(code);
    if (*on_status) {
      if (auto stop = (*on_status)(*status)) {
        stopped = std::move(stop);
        return false;
      }
    }
    return true;
  }
};

// No exception may cross libcurl's C frames: one ends the transfer as a write failure.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept try {
  auto* t = static_cast<Transfer*>(user);
  t->last_data = Clock::now();
  const std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") {
    if (!t->take_status()) return 0;
  }
  return size * count;
} catch (const std::exception&) {
  return 0;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) noexcept try {
  auto* t = static_cast<Transfer*>(user);
  t->last_data = Clock::now();
  if (!t->take_status()) return 0;
  if (*t->on_body) {
    if (auto stop = (*t->on_body)(std::string_view(data, size * count))) {
      t->stopped = std::move(stop);
      return 0;
    }
  }
  return size * count;
} catch (const std::exception&) {
  return 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->stall_timeout && Clock::now() - t->last_data > *t->stall_timeout) {
    t->stalled = true;
    return 1;
  }
  return 0;
}

}  // namespace

std::expected<UpdateClient, std::string> UpdateClient::build(UpdateClientOptions options) {
  core::ensure_tls_provider();
  if (!core::is_valid_header_value(options.user_agent)) {
    return std::unexpected("failed to parse header value");
  }
  return UpdateClient(std::move(options));
}

UpdateClient::Result UpdateClient::get(const std::string& url, const StatusSink& on_status,
                                       const BodySink& on_body) const {
  Result result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.error = "could not create an HTTP transfer";
    return result;
  }
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.on_status = &on_status;
  transfer.on_body = &on_body;
  transfer.stall_timeout = options_.stall_timeout;

  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options_.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, options_.ca_file->c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, options_.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options_.connect_timeout.count()));
  if (options_.total_timeout) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout->count()));
  }
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

  const CURLcode rc = curl_easy_perform(h);
  if (rc == CURLE_OK) transfer.take_status();
  result.status = transfer.status;
  if (transfer.stopped) {
    result.error = std::move(transfer.stopped);
  } else if (transfer.stalled) {
    result.error = fmt::format("no data received for {} ms", transfer.stall_timeout->count());
  } else if (rc != CURLE_OK) {
    result.error = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(rc);
  }
  return result;
}

}  // namespace korvel::desktop
