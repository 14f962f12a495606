/*
 * Pins how errors from other components map to a CoreError's kind and message, and how debug_text
 * prints them. The proto cases run through a table, while the component helpers are compared with
 * complete CoreError values. Message texts are matched exactly, so rewording one breaks a test
 * here.
 */
#include "core/model/error.hpp"

#include <gtest/gtest.h>

#include "proto/error.hpp"
#include "proto/json_read.hpp"

namespace korvel::core {
namespace {

TEST(CoreError, ProtoConversions) {
  struct Case {
    proto::ProtoError from;
    ErrorKind kind;
    const char* message;
  };
  // JSON and missing-payload errors become Protocol, URL errors become Validation. missing_payload
  // is given just the message type, and the sentence around it is part of the expected text.
  const Case cases[] = {
      {proto::ProtoError::json("HELLO: missing field `resumeEpoch`"), ErrorKind::Protocol,
       "HELLO: missing field `resumeEpoch`"},
      {proto::ProtoError::missing_payload("SEND_MESSAGE"), ErrorKind::Protocol,
       "Missing payload for SEND_MESSAGE"},
      {proto::ProtoError::invalid_url("Unsupported server URL scheme: ftp:"), ErrorKind::Validation,
       "Unsupported server URL scheme: ftp:"},
      {proto::ProtoError::invalid_url("Server address is required"), ErrorKind::Validation,
       "Server address is required"},
  };
  for (const auto& c : cases) {
    const CoreError e = proto_error_to_core(c.from);
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.message(), c.message);
  }
}

TEST(CoreError, ComponentConversions) {
  // Without a cause the timeout text stands alone; with one, the cause follows after a colon.
  EXPECT_EQ(pool_error_to_storage(std::nullopt),
            CoreError(ErrorKind::Storage, "timed out waiting for connection"));
  EXPECT_EQ(pool_error_to_storage(std::string("unable to open database file")),
            CoreError(ErrorKind::Storage,
                      "timed out waiting for connection: unable to open database file"));
  EXPECT_EQ(http_error_to_core("Couldn't connect to server"),
            CoreError(ErrorKind::Network, "Couldn't connect to server"));
  EXPECT_EQ(sqlite_error_to_core("UNIQUE constraint failed: saved_servers.id"),
            CoreError(ErrorKind::Storage, "UNIQUE constraint failed: saved_servers.id"));
  EXPECT_EQ(io_error_to_storage(std::make_error_code(std::errc::no_such_file_or_directory)),
            CoreError(ErrorKind::Storage, "No such file or directory"));
  EXPECT_EQ(json_error_to_storage(proto::ReadError{"trailing characters", 1, 12}),
            CoreError(ErrorKind::Storage, "trailing characters at line 1 column 12"));
  EXPECT_EQ(json_error_to_storage(proto::ReadError{"missing field `id`"}),
            CoreError(ErrorKind::Storage, "missing field `id`"));
  EXPECT_EQ(json_error_to_internal("failed to write"),
            CoreError(ErrorKind::Internal, "failed to write"));
  EXPECT_EQ(CoreError::timeout("").message(), "") << "an empty message stays empty";
}

TEST(CoreError, KindOrderAndDebugText) {
  // These numbers fix the enum's order: inserting a kind before Storage would shift it from 5 to
  // 6.
  EXPECT_EQ(static_cast<int>(ErrorKind::Network), 0);
  EXPECT_EQ(static_cast<int>(ErrorKind::Storage), 5);
  EXPECT_EQ(static_cast<int>(ErrorKind::Internal), 9);
  EXPECT_EQ(CoreError::storage("disk I/O error").debug_text(),
            R"(Storage { message: "disk I/O error" })");
  EXPECT_EQ(CoreError::not_found("a \"b\" \\ c\nd\x01").debug_text(),
            "NotFound { message: \"a \\\"b\\\" \\\\ c\\nd\\u{1}\" }");
  // C1 controls are control characters too; other non-ASCII text stays as it is.
  EXPECT_EQ(CoreError::internal("a\xc2\x85"
                                "b\xc2\x9f\xc2\xa0\xc3\xa9")
                .debug_text(),
            "Internal { message: \"a\\u{85}b\\u{9f}\xc2\xa0\xc3\xa9\" }");
}

}  // namespace
}  // namespace korvel::core
