// Element ids of repeated items and the upper-casing of display texts.
#include "desktop/views/root/element_ids.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "desktop/views/root/text_case.hpp"

namespace korvel::desktop::views {
namespace {

// A part may be text or an integer of differing width and sign, and each adds one hyphen before
// itself, so a name alone gets none. The std::uint8_t zero must print as the digit 0 and not as a
// character. INT64_MIN keeps its own minus sign after the joining hyphen, which gives two in a
// row.
TEST(ElementIds, JoinTheNameAndEachPartWithHyphens) {
  const std::string row_key = "cat-1-0";
  const struct {
    std::string got;
    std::string_view want;
  } cases[] = {
      {element_id("msg-row", 3), "msg-row-3"},
      {element_id("ch", "uncat-3"), "ch-uncat-3"},
      {element_id("ch-menu", row_key), "ch-menu-cat-1-0"},
      {element_id("ch-np", row_key, "mut"), "ch-np-cat-1-0-mut"},
      {element_id("mem", 0, std::size_t{2}), "mem-0-2"},
      {element_id("rxn", 12u, std::uint8_t{0}), "rxn-12-0"},
      {element_id("dm-row", SIZE_MAX), "dm-row-18446744073709551615"},
      {element_id("neg", INT64_MIN), "neg--9223372036854775808"},
      {element_id("fixed"), "fixed"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Literals such as "a\xFF" "b" are split because a hex escape takes every hex digit that follows
// it, so an unsplit b would join the escape. The ASCII rows never reach ICU; the others do.
TEST(TextCase, FullUnicodeUpperCase) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"general chat", "GENERAL CHAT"},
      {"", ""},
      {"stra\xC3\x9F"
       "e",
       "STRASSE"},                                                   // sharp s becomes two letters
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},                    // accents kept
      {"\xE6\x97\xA5\xE6\x9C\xAC 1", "\xE6\x97\xA5\xE6\x9C\xAC 1"},  // no case: unchanged
      {"a\xFF"
       "b",
       "A\xEF\xBF\xBD"
       "B"},  // not UTF-8: U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_upper(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace korvel::desktop::views
