#pragma once

#include <cstdint>
#include <functional>

namespace mirun::launcher {

// The native caption's look: dark with the brand's colours, or the system's own under high
// contrast, so the caption stays readable with the user's contrast theme. Kept apart from the
// window so the choice can be checked without a window manager.
struct TitleBarAttribute {
    std::uint32_t attribute; // a DWMWINDOWATTRIBUTE
    std::uint32_t value;     // a BOOL or a COLORREF

    bool operator==(const TitleBarAttribute&) const = default;
};

// DWM attributes newer than mingw-w64's dwmapi.h.
inline constexpr std::uint32_t dwmUseImmersiveDarkMode = 20;
inline constexpr std::uint32_t dwmCaptionColor = 35;
inline constexpr std::uint32_t dwmTextColor = 36;
inline constexpr std::uint32_t dwmColorDefault = 0xFFFFFFFF;

// A COLORREF: red in the low byte.
constexpr std::uint32_t colorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
}

inline constexpr std::uint32_t captionColor = colorRef(25, 26, 28);
inline constexpr std::uint32_t captionTextColor = colorRef(242, 241, 238);

// Sets every attribute the theme needs, in order, through setAttribute.
void applyTitleBarTheme(bool highContrast,
                        const std::function<void(TitleBarAttribute)>& setAttribute);

} // namespace mirun::launcher
