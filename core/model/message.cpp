/*
 * Defines the stored JSON form of a message and the functions that write and read it. Three
 * schemas list the keys, and the codecs in stored_json.hpp walk them in both directions. Errors
 * leave as CoreError: Internal from writing, Storage from reading.
 */
#include "core/model/message.hpp"

#include <new>
#include <stdexcept>

#include "core/model/stored_json.hpp"

namespace korvel::core {
namespace stored {

inline constexpr auto kReactionGroupSchema = proto::schema<ReactionGroup>(
    "ReactionGroup", field("emoji", &ReactionGroup::emoji), field("count", &ReactionGroup::count),
    field("user_ids", &ReactionGroup::user_ids));
// This link lets the codec find the schema. It and the one for Attachment must precede
// kMessageSchema, whose list fields take the addresses of codecs built on them.
template <>
struct StoredSchema<ReactionGroup> : proto::SchemaOf<kReactionGroupSchema> {};

inline constexpr auto kAttachmentSchema = proto::schema<Attachment>(
    "Attachment", field("id", &Attachment::id), field("filename", &Attachment::filename),
    field("content_type", &Attachment::content_type), field("size_bytes", &Attachment::size_bytes),
    field("url", &Attachment::url));
template <>
struct StoredSchema<Attachment> : proto::SchemaOf<kAttachmentSchema> {};

inline constexpr auto kMessageSchema = proto::schema<Message>(
    "Message", field("id", &Message::id), field("channel_id", &Message::channel_id),
    field("author_id", &Message::author_id), field("author_name", &Message::author_name),
    field("author_is_bot", &Message::author_is_bot), field("content", &Message::content),
    field("timestamp", &Message::timestamp), optional_field("reply_to_id", &Message::reply_to_id),
    field("edited", &Message::edited), optional_field("edited_at", &Message::edited_at),
    field("pinned", &Message::pinned), field("reactions", &Message::reactions),
    field("attachments", &Message::attachments));
template <>
struct StoredSchema<Message> : proto::SchemaOf<kMessageSchema> {};

}  // namespace stored

Message clone_message(const Message& message) {
  return message;
}

CoreResult<std::string> write_cached_message(const Message& message) {
  try {
    std::string out;
    // Only a starting capacity: content of 5 bytes reserves 261, and a longer text makes the
    // string grow. The call can throw too, so it stays inside the try.
    out.reserve(256 + message.content.size());
    stored::append_stored(out, message);
    return out;
  } catch (const std::bad_alloc& e) {
    return std::unexpected(json_error_to_internal(e.what()));
  } catch (const std::length_error& e) {
    return std::unexpected(json_error_to_internal(e.what()));
  }
}

CoreResult<Message> read_cached_message(std::string_view text) {
  auto message = stored::read_stored_text<Message>(text);
  if (!message) return std::unexpected(json_error_to_storage(message.error()));
  // The reader's result has another error type, so the message is moved out and wrapped anew.
  return std::move(*message);
}

}  // namespace korvel::core
