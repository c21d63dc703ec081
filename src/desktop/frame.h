#pragma once
// The desktop frame the windows were designed with: their sizes are given
// as outer sizes, borders and caption included (and, for the main window,
// its menu bar). Qt sizes a window's client area, so each window takes these
// off once, here.
namespace frame {

// Left and right border together.
inline constexpr int Width = 8;
// Caption and top and bottom border.
inline constexpr int Height = 27;
// A main window's menu bar, which the outer height also counts.
inline constexpr int MenuHeight = 19;

}  // namespace frame
