/*
 * Looks up shapes by name in SHAPES: find_shape returns null for an unknown name, while
 * shape_by_name asserts that the name exists.
 */
#include "vg_core/blockdrop/shapes.hpp"

#include "vg_base/panic.hpp"

namespace vg_core::blockdrop {

const Shape* find_shape(std::string_view name) {
    for (const Shape& s : SHAPES)
        if (s.name == name) return &s;
    return nullptr;
}

TrayPiece shape_by_name(std::string_view name, uint8_t color) {
    const Shape* shape = find_shape(name);
    VG_ASSERT(shape != nullptr, "no shape {}", name);
    return TrayPiece{shape, color};
}

}  // namespace vg_core::blockdrop
