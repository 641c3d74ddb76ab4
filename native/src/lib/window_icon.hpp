#pragma once
// The default window icon, built into the program from native/icons/window-icon.rgba.
#include <cstdint>
#include <span>

namespace pravik {

inline constexpr int window_icon_size = 32;

// window_icon_size × window_icon_size pixels, raw RGBA, 8 bits a channel, row after row.
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace pravik
