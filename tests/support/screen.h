// Reading the emulated text page back in tests: rows of characters and of attributes.
#pragma once
#include <string>
#include <vector>

// The characters of rows first..last (1-based), columns first_column..last_column.
std::vector<std::string> ScreenText(int first_row, int last_row, int first_column = 1, int last_column = 80);

// The attribute of each cell in the same area, as two hex digits a cell.
std::vector<std::string> ScreenColours(int first_row, int last_row, int first_column = 1, int last_column = 80);

unsigned char CharacterAt(int column, int row);
unsigned char AttributeAt(int column, int row);
void FillScreen(unsigned char character, unsigned char attribute);  // a known page under a test

// The characters as their glyphs in UTF-8, so a test can draw the box it expects.
std::vector<std::string> ScreenGlyphs(int first_row, int last_row, int first_column, int last_column);

// The background colour of each cell as one digit.
std::vector<std::string> ScreenBackgrounds(int first_row, int last_row, int first_column, int last_column);
