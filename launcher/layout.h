// Where the window's controls sit: pixels at 96 DPI, left and top within the
// client area. Both toolkits place the controls from this one table.
#pragma once

namespace varnel::launcher {

struct Box {
  int Left;
  int Top;
  int Width;
  int Height;
};

inline constexpr int kClientWidth = 267;
inline constexpr int kClientHeight = 111;
inline constexpr int kDesignDpi = 96;

inline constexpr Box kLabel1{8, 8, 182, 13};
inline constexpr Box kEdit1{8, 32, 232, 21};
inline constexpr Box kButton1{239, 32, 25, 21};  // overlaps Edit1 by one column
inline constexpr Box kBitBtn1{8, 72, 256, 25};

// The glyph holds the enabled and the disabled image side by side.
inline constexpr int kGlyphSize = 18;

// Tahoma at 8 points, 11 pixels high at 96 DPI.
inline constexpr char kFontFace[] = "Tahoma";
inline constexpr int kFontPixels = 11;

}  // namespace varnel::launcher
