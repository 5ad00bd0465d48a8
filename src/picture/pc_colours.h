// The PC's sixteen colours, as the CGA, EGA and VGA show them in their text and 16-colour modes:
// red, green, blue of each colour number 0..15. The text screen's attributes and the pictures that
// keep no palette of their own take their colours from here.
#pragma once
#include <cstdint>

inline constexpr uint8_t PcColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},     {0, 170, 170},    // black blue green cyan
    {170, 0, 0},   {170, 0, 170},   {170, 85, 0},    {170, 170, 170},  // red magenta brown light grey
    {85, 85, 85},  {85, 85, 255},   {85, 255, 85},   {85, 255, 255},   // the bright forms
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};
