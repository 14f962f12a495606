#pragma once

// The records in which the desktop reads the replies to its own requests: WebSocket
// replies (read from the reply envelope's `d` by the op-decoder pattern, "{op}" being the
// reply's op) and HTTP API reply bodies (read from text).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "proto/envelope.hpp"
#include "proto/error.hpp"
#include "proto/message_records.hpp"

namespace korvel::proto {

struct ReportPayload {
  std::string id;
  std::string reporter_name;
  std::optional<std::string> target_user_name;
  std::optional<std::string> target_message_id;
  std::optional<std::string> message_content;
  std::optional<std::string> message_channel_id;
  std::string reason;
  std::string status;  // as the server names it
  std::string created_at;

  bool operator==(const ReportPayload&) const = default;
};

struct ReportsPayload {
  std::vector<ReportPayload> reports;

  bool operator==(const ReportsPayload&) const = default;
};

struct BannedUserPayload {
  std::string user_id;
  std::string username;
  std::string display_name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> reason;

  bool operator==(const BannedUserPayload&) const = default;
};

struct BansPayload {
  std::vector<BannedUserPayload> bans;

  bool operator==(const BansPayload&) const = default;
};

struct InvitePayload {
  std::string code;
  std::string created_by;
  std::string created_at;
  std::optional<std::string> expires_at;  // none: never expires
  std::optional<std::int32_t> max_uses;   // none: no use limit
  std::uint32_t use_count = 0;

  bool operator==(const InvitePayload&) const = default;
};

struct SearchResultsResponse {
  std::string query;
  std::vector<MessagePayload> messages;
  std::uint32_t total_count = 0;

  bool operator==(const SearchResultsResponse&) const = default;
};

struct AuthResponse {
  std::string token;
  std::string user_id;
  std::string username;
  std::string display_name;

  bool operator==(const AuthResponse&) const = default;
};

struct MeResponse {
  std::string user_id;
  std::string username;
  std::string display_name;
  std::optional<std::string> avatar_url;

  bool operator==(const MeResponse&) const = default;
};

struct UploadResponse {
  std::string id;
  std::string filename;
  std::string content_type;
  std::uint64_t size_bytes = 0;
  std::string url;

  bool operator==(const UploadResponse&) const = default;
};

// Also the reply of the server banner's changes: the banner's address comes as avatarUrl.
struct AvatarResponse {
  std::optional<std::string> avatar_url;

  bool operator==(const AvatarResponse&) const = default;
};

// --- WebSocket replies ------------------------------------------------------------------

ProtoResult<ReportsPayload> decode_reports_payload(const Envelope& reply);
ProtoResult<BansPayload> decode_bans_payload(const Envelope& reply);
ProtoResult<InvitePayload> decode_invite_payload(const Envelope& reply);
ProtoResult<SearchResultsResponse> decode_search_results_response(const Envelope& reply);

ReadResult<std::vector<ReportPayload>> read_report_payload_list(const json::value& v,
                                                                const ReadContext& ctx = {});
ReadResult<std::vector<BannedUserPayload>> read_banned_user_payload_list(
    const json::value& v, const ReadContext& ctx = {});

// --- HTTP reply bodies ----------------------------------------------------------------------

// One reply record read from a whole body under the text rules: white space around the
// value only, a declared key given twice fails, an empty body fails. Defined for
// AuthResponse, MeResponse, UploadResponse and AvatarResponse.
template <class T>
ReadResult<T> read_reply_text(std::string_view body);

// An unsigned 64-bit number read from a whole text: white space around it, no fraction or
// exponent; a negative number is an invalid value.
ReadResult<std::uint64_t> parse_u64_text(std::string_view text);

}  // namespace korvel::proto
