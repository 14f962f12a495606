/*
 * Turns replies to the client's requests into typed records by three routes: envelopes go through
 * decode_payload, JSON values already parsed go through a Codec, and whole text bodies go through
 * read_from_text. The functions add no checks of their own.
 */
#include "proto/replies.hpp"

#include "proto/wire_schemas.hpp"

namespace korvel::proto {

ProtoResult<ReportsPayload> decode_reports_payload(const Envelope& reply) {
  return decode_payload<ReportsPayload>(reply);
}

ProtoResult<BansPayload> decode_bans_payload(const Envelope& reply) {
  return decode_payload<BansPayload>(reply);
}

ProtoResult<InvitePayload> decode_invite_payload(const Envelope& reply) {
  return decode_payload<InvitePayload>(reply);
}

ProtoResult<SearchResultsResponse> decode_search_results_response(const Envelope& reply) {
  return decode_payload<SearchResultsResponse>(reply);
}

ReadResult<std::vector<ReportPayload>> read_report_payload_list(const json::value& v,
                                                                const ReadContext& ctx) {
  return Codec<std::vector<ReportPayload>>::read(v, ctx);
}

ReadResult<std::vector<BannedUserPayload>> read_banned_user_payload_list(const json::value& v,
                                                                         const ReadContext& ctx) {
  return Codec<std::vector<BannedUserPayload>>::read(v, ctx);
}

// The template's body is visible only in this source file. Using it elsewhere with a type not
// instantiated below compiles but fails to link, so a new reply record needs its own line there.
template <class T>
ReadResult<T> read_reply_text(std::string_view body) {
  return read_from_text<T>(body);
}

template ReadResult<AuthResponse> read_reply_text<AuthResponse>(std::string_view);
template ReadResult<MeResponse> read_reply_text<MeResponse>(std::string_view);
template ReadResult<UploadResponse> read_reply_text<UploadResponse>(std::string_view);
template ReadResult<AvatarResponse> read_reply_text<AvatarResponse>(std::string_view);

ReadResult<std::uint64_t> parse_u64_text(std::string_view text) {
  // Uses the same text reader as the reply records, so a lone number follows the same rules for
  // surrounding white space.
  return read_from_text<std::uint64_t>(text);
}

}  // namespace korvel::proto
