#pragma once

// Table-driven checks of wire record readers: a case is a JSON text and either the record
// it must read as or the exact failure text.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "proto/envelope.hpp"
#include "proto/json_read.hpp"

namespace korvel::proto::testing {

template <class T>
struct ReadCase {
  std::string json;
  std::optional<T> want;  // none: the read fails with `error`
  std::string error;
};

// Failing cases name their input, not the bytes of the case.
template <class T>
void PrintTo(const ReadCase<T>& c, std::ostream* os) {
  *os << c.json;
}

template <class T>
ReadCase<T> reads(std::string json, T want) {
  return {std::move(json), std::move(want), {}};
}

template <class T>
ReadCase<T> fails(std::string json, std::string error) {
  return {std::move(json), std::nullopt, std::move(error)};
}

// A read's result against its case: the wanted record, or a failure with the case's text.
template <class T, class Result>
void expect_outcome(const Result& r, const ReadCase<T>& c) {
  if (c.want) {
    ASSERT_TRUE(r) << c.json << ": " << r.error().display();
    EXPECT_TRUE(*r == *c.want) << c.json;
  } else {
    ASSERT_FALSE(r) << c.json << " read, expected failure " << c.error;
    EXPECT_EQ(r.error().display(), c.error) << c.json;
  }
}

// Reads as a payload would be read: from a parsed value, a repeated key having taken its
// later value.
template <class T>
void check_read(ReadResult<T> (*reader)(const json::value&, const ReadContext&),
                const ReadCase<T>& c) {
  auto parsed = parse_text(c.json);
  ASSERT_TRUE(parsed) << c.json << ": " << parsed.error().display();
  expect_outcome(reader(parsed->value, ReadContext{}), c);
}

inline Envelope envelope_of(const std::string& frame_text) {
  auto envelope = read_envelope(frame_text);
  EXPECT_TRUE(envelope) << frame_text << ": " << envelope.error().display();
  return envelope ? std::move(*envelope) : Envelope{};
}

inline Envelope with_payload(std::string_view op, std::string_view d) {
  std::string text = "{\"op\":\"";
  text.append(op);
  text.append("\",\"d\":");
  text.append(d);
  text.append("}");
  return envelope_of(text);
}

// Decodes `{"op":op,"d":case.json}`; a failure must read "{op}: {case.error}".
template <class T>
void check_decode(ProtoResult<T> (*decoder)(const Envelope&), std::string_view op,
                  const ReadCase<T>& c) {
  const Envelope envelope = with_payload(op, c.json);
  auto r = decoder(envelope);
  if (c.want) {
    ASSERT_TRUE(r) << c.json << ": " << r.error().display();
    EXPECT_TRUE(*r == *c.want) << c.json;
    auto again = decoder(envelope);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *r) << "reading the same envelope twice gives equal records";
  } else {
    ASSERT_FALSE(r) << c.json << " read, expected failure " << c.error;
    EXPECT_EQ(r.error().kind, ProtoErrorKind::Json);
    EXPECT_EQ(r.error().text, std::string(op) + ": " + c.error) << c.json;
  }
}

}  // namespace korvel::proto::testing

// One table of decoding cases for one decoder, every frame carrying `op`.
#define DECODE_TABLE(Name, Record, decoder, op, ...)                                           \
  class Name : public ::testing::TestWithParam<::korvel::proto::testing::ReadCase<Record>> {}; \
  TEST_P(Name, Decodes) {                                                                      \
    ::korvel::proto::testing::check_decode<Record>(&decoder, op, GetParam());                  \
  }                                                                                            \
  INSTANTIATE_TEST_SUITE_P(Wire, Name, ::testing::Values(__VA_ARGS__))
