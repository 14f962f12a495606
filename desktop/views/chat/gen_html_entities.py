#!/usr/bin/env python3
# Writes html_entities.cpp, the named character references of HTML, from Python's own table.
import html.entities
import sys

names = sorted(k[:-1] for k in html.entities.html5 if k.endswith(";"))


def cpp_string(text):
    return '"' + "".join("\\x%02x" % b for b in text.encode("utf-8")) + '"'


out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w", encoding="utf-8")
out.write("// The named character references of HTML (\"&amp;\", \"&ouml;\", ...) and the text each\n")
out.write("// stands for; written by gen_html_entities.py, sorted by name for binary search.\n\n")
out.write('#include "desktop/views/chat/html_entities.hpp"\n\n')
out.write("#include <algorithm>\n#include <array>\n#include <utility>\n\n")
out.write("namespace korvel::desktop::views::chat {\n\nnamespace {\n\n")
out.write("// clang-format off\n")
out.write("constexpr std::array<std::pair<std::string_view, std::string_view>, %d> kEntities = {{\n" % len(names))
for name in names:
    out.write('    {"%s", %s},\n' % (name, cpp_string(html.entities.html5[name + ";"])))
out.write("}};\n// clang-format on\n\n}  // namespace\n\n")
out.write("""std::optional<std::string_view> named_character_reference(std::string_view name) {
  const auto* it = std::lower_bound(
      kEntities.begin(), kEntities.end(), name,
      [](const std::pair<std::string_view, std::string_view>& entry, std::string_view key) {
        return entry.first < key;
      });
  if (it == kEntities.end() || it->first != name) return std::nullopt;
  return it->second;
}

}  // namespace korvel::desktop::views::chat
""")
