/*
 * Turns areas of the emulated text page into one string per row, so that a test can compare whole
 * rows. The four area readers go through CharacterAt and AttributeAt, which alone turn 1-based
 * screen positions into TextCell's 0-based ones. Both ends of a range are included, and a range
 * whose last row is before its first gives no rows.
 */
#include "support/screen.h"
#include <cstdio>
#include "pc/codepage.h"
#include "pc/memory.h"

// A cell is two bytes, the character and then its attribute; column 1, row 1 is TextCell(0, 0).
unsigned char CharacterAt(int column, int row) { return TextCell(column - 1, row - 1)[0]; }

unsigned char AttributeAt(int column, int row) { return TextCell(column - 1, row - 1)[1]; }

std::vector<std::string> ScreenText(int first_row, int last_row, int first_column, int last_column) {
    std::vector<std::string> rows;
    for (int row = first_row; row <= last_row; ++row) {
        std::string text;
        // The raw code page 437 byte is kept, so string index i is column first_column + i.
        for (int column = first_column; column <= last_column; ++column) text += char(CharacterAt(column, row));
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> ScreenColours(int first_row, int last_row, int first_column, int last_column) {
    std::vector<std::string> rows;
    for (int row = first_row; row <= last_row; ++row) {
        std::string text;
        for (int column = first_column; column <= last_column; ++column) {
            // Two digits and the terminating NUL; attribute 0x08 gives "08", so each cell keeps
            // its two places.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", AttributeAt(column, row));
            text += hex;
        }
        rows.push_back(text);
    }
    return rows;
}

void FillScreen(unsigned char character, unsigned char attribute) {
    // Counts from 0, since it calls TextCell directly.
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            TextCell(column, row)[0] = character;
            TextCell(column, row)[1] = attribute;
        }
    }
}

std::vector<std::string> ScreenGlyphs(int first_row, int last_row, int first_column, int last_column) {
    std::vector<std::string> rows;
    for (int row = first_row; row <= last_row; ++row) {
        std::string text;
        // A glyph can take several bytes: 0xCD becomes the three of ═, so string indexes here are
        // not columns.
        for (int column = first_column; column <= last_column; ++column) AppendUtf8(text, UnicodeOfCp437[CharacterAt(column, row)]);
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> ScreenBackgrounds(int first_row, int last_row, int first_column, int last_column) {
    std::vector<std::string> rows;
    for (int row = first_row; row <= last_row; ++row) {
        std::string text;
        // Bits 4 to 6 are the background; the mask drops bit 7, blink, so 0x1F and 0x9F both give
        // '1'.
        for (int column = first_column; column <= last_column; ++column) text += char('0' + (AttributeAt(column, row) >> 4 & 7));
        rows.push_back(text);
    }
    return rows;
}
