#pragma once
// Key and pad button numbers as the game's logic and data use them. Keyboard keys carry the
// classic virtual-key numbers (letters are their upper-case ASCII codes); pad buttons start at 32769.
namespace rt {

namespace key {
inline constexpr int backspace = 8;
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int space = 32;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int z = 90;
inline constexpr int f11 = 122;
inline constexpr int f12 = 123;
inline constexpr int count = 256;
} // namespace key

namespace pad {
inline constexpr int face1 = 32769;  // bottom face button
inline constexpr int face2 = 32770;
inline constexpr int face3 = 32771;
inline constexpr int face4 = 32772;
inline constexpr int shoulder_left = 32773;
inline constexpr int shoulder_right = 32774;
inline constexpr int trigger_left = 32775;
inline constexpr int trigger_right = 32776;
inline constexpr int select = 32777;
inline constexpr int start = 32778;
inline constexpr int stick_left = 32779;
inline constexpr int stick_right = 32780;
inline constexpr int dpad_up = 32781;
inline constexpr int dpad_down = 32782;
inline constexpr int dpad_left = 32783;
inline constexpr int dpad_right = 32784;
inline constexpr int first = face1;
inline constexpr int last = dpad_right;
inline constexpr int button_count = last - first + 1;
inline constexpr int slots = 4;  // pads 0 to 3
} // namespace pad

} // namespace rt
