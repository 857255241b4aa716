# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P embed_text.cmake
# Writes a C++ source holding the bytes of INPUT as vg_core::embedded::NAME (a
# string_view). Bytes, not a string literal, so no compiler's literal limit applies.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} at build time; do not edit.
#include <cstddef>
#include <string_view>

namespace vg_core::embedded {
namespace {
const char bytes[${size} + 1] = {
${bytes}0};
}  // namespace
extern const std::string_view ${NAME};
const std::string_view ${NAME}{bytes, ${size}};
}  // namespace vg_core::embedded
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
