// Other programs run by the tests as they would be from a shell (an independent reader whose
// output a test compares with ours, or one of the project's own tools).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs a program, found on the PATH, with its output and errors going to the files named; its
// exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& arguments, const std::string& output,
               const std::string& errors);
bool OnPath(const std::string& program);  // an executable of that name is on the PATH

// A PNG as Pillow (/usr/bin/python3's PIL) reads it: its mode as Pillow names it ("P", "RGB",
// "RGBA"), its size, the pHYs chunk's pixels a unit across and down (0 0 without one), the
// palette's bytes for mode P, and the pixels as Pillow holds them (an index a byte for mode P).
struct PillowPng {
    std::string mode;
    unsigned width = 0, height = 0, aspect_x = 0, aspect_y = 0;
    std::vector<uint8_t> palette, pixels;
};
// Pillow's view of the PNG at path, through the files path.out and path.err; failure is what
// Pillow said when it could not read it.
PillowPng ReadWithPillow(const std::string& png, std::string& failure);
