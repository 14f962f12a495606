// Arbitrary frames through the envelope reader and then through every op decoder, whatever
// the op; the same bytes also go through the readers of HTTP reply bodies. No input may
// crash or hang, a decoder must leave the envelope as it was, and every failure must be of
// the documented kind: MissingPayload naming the op without a `d`, Json "{op}: ..." with one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "proto/envelope.hpp"
#include "proto/events.hpp"
#include "proto/replies.hpp"

namespace {

using namespace korvel::proto;

template <class T>
void check(ProtoResult<T> (*decode)(const Envelope&), const Envelope& envelope) {
  const Envelope before = envelope;
  auto first = decode(envelope);
  if (!(envelope == before)) std::abort();
  auto second = decode(envelope);
  if (first.has_value() != second.has_value()) std::abort();
  if (first) {
    if (!(*first == *second)) std::abort();
    return;
  }
  const ProtoError& error = first.error();
  if (!envelope.d) {
    if (error.kind != ProtoErrorKind::MissingPayload || error.text != envelope.op) std::abort();
    return;
  }
  const std::string_view text = error.text;
  if (error.kind != ProtoErrorKind::Json || text.size() < envelope.op.size() + 3 ||
      !text.starts_with(envelope.op) || text.substr(envelope.op.size(), 2) != ": ") {
    std::abort();
  }
}

template <class T>
void check_text(std::string_view body) {
  auto r = read_reply_text<T>(body);
  if (!r && r.error().message.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);

  check_text<AuthResponse>(frame);
  check_text<MeResponse>(frame);
  check_text<UploadResponse>(frame);
  check_text<AvatarResponse>(frame);
  (void)read_error_payload_text(frame);
  (void)parse_u64_text(frame);

  auto envelope = read_envelope(frame);
  if (!envelope) return 0;
  const Envelope& e = *envelope;
  check(&decode_hello_payload, e);
  check(&decode_invalid_session_payload, e);
  check(&decode_server_state_payload, e);
  check(&decode_role_payload, e);
  check(&decode_role_delete, e);
  check(&decode_member_payload, e);
  check(&decode_member_leave_payload, e);
  check(&decode_member_role_update_payload, e);
  check(&decode_presence_update_payload, e);
  check(&decode_typing_payload, e);
  check(&decode_user_kicked_payload, e);
  check(&decode_user_banned_payload, e);
  check(&decode_server_update_payload, e);
  check(&decode_category_payload, e);
  check(&decode_category_delete, e);
  check(&decode_channel_payload, e);
  check(&decode_channel_delete, e);
  check(&decode_dm_created_payload, e);
  check(&decode_call_state_payload, e);
  check(&decode_message_payload, e);
  check(&decode_message_unpin, e);
  check(&decode_message_delete, e);
  check(&decode_reaction_update_payload, e);
  check(&decode_messages_response, e);
  check(&decode_blocked_users_payload, e);
  check(&decode_reports_payload, e);
  check(&decode_bans_payload, e);
  check(&decode_invite_payload, e);
  check(&decode_search_results_response, e);

  const ErrorPayload error = error_payload_or_default(e);
  if (!e.d && (error.code != "ERROR" || error.message != "Server error")) std::abort();
  const InvalidSessionPayload invalid = invalid_session_or_default(e);
  if (!e.d && (invalid.reason != "Invalid session" || invalid.resumable)) std::abort();
  return 0;
}
