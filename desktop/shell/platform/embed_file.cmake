# Writes a C++ source that defines `${FUNCTION}()` returning the bytes of INPUT.
# Run with cmake -DINPUT=... -DOUTPUT=... -DFUNCTION=... -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
     "// Generated from ${INPUT}; do not edit.\n"
     "#include \"desktop/shell/platform/embedded.hpp\"\n\n"
     "namespace korvel::desktop::platform {\n\n"
     "namespace {\nconstexpr unsigned char kBytes[${byte_count}] = {\n    ${bytes}\n};\n}  // namespace\n\n"
     "std::span<const unsigned char> ${FUNCTION}() { return kBytes; }\n\n"
     "}  // namespace korvel::desktop::platform\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
