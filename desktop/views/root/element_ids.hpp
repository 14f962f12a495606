// Element ids of repeated items: a fixed name and the item's positions or key, joined by "-".
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvel::desktop::views {

// One part of an element id after its fixed name: a text (a row key such as "uncat-3",
// a fixed word such as "all") or a position in the list drawn on that frame.
class IdPart {
 public:
  // Implicit on purpose: element_id converts each of its arguments.
  IdPart(std::string_view text) : text_(text) {}
  IdPart(const char* text) : text_(text) {}
  IdPart(const std::string& text) : text_(text) {}
  template <std::integral N>
  requires(!std::same_as<N, bool> && !std::same_as<N, char>) IdPart(N number)
      : is_number_(true), negative_(is_negative(number)), number_(magnitude(number)) {}

  void append_to(std::string& out) const;

 private:
  template <std::integral N>
  static bool is_negative(N number) {
    if constexpr (std::signed_integral<N>) {
      return number < 0;
    } else {
      return false;
    }
  }

  template <std::integral N>
  static std::uint64_t magnitude(N number) {
    if constexpr (std::signed_integral<N>) {
      // Negated in unsigned arithmetic, so the most negative value is fine too.
      return number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number)
                        : static_cast<std::uint64_t>(number);
    } else {
      return static_cast<std::uint64_t>(number);
    }
  }

  std::string_view text_;
  bool is_number_ = false;
  bool negative_ = false;
  std::uint64_t number_ = 0;
};

// "name" followed by "-" and each part: ("msg-row", 3) gives "msg-row-3", ("ch", "uncat-3")
// gives "ch-uncat-3", ("mem", 0, 2) gives "mem-0-2", ("ch-np", "cat-1-0", "mut") gives
// "ch-np-cat-1-0-mut". The front end uses the text as the element's object name.
std::string join_element_id(std::string_view name, std::span<const IdPart> parts);

template <class... Parts>
std::string element_id(std::string_view name, const Parts&... parts) {
  const std::array<IdPart, sizeof...(Parts)> list{IdPart(parts)...};
  return join_element_id(name, list);
}

}  // namespace korvel::desktop::views
