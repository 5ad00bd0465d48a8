// Terminal input decoding: the bytes a terminal sends become PC key events handed to the
// keyboard (QueueKeyEvent), Ctrl-Break, and events of the mouse driver. A sequence split across
// reads decodes as if it came whole; an unknown or broken one is dropped whole.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes bytes, any number at a time. Hands in at most one key event per byte, counted over
// all the bytes so far.
void DecodeInput(const uint8_t* bytes, size_t count);

// Decodes the bytes of a stream of keys with no terminal behind it: each byte is a key (a UTF-8
// character one key), Esc included; no sequences, so no mouse reports and no Esc delay.
void DecodeStreamInput(const uint8_t* bytes, size_t count);

bool DecoderWaiting();  // the bytes so far are the start of a sequence: more may follow
// No byte followed in time, or the input ended: a lone Esc is EscKey, Esc Esc is
// Alt-Esc (0, 1), and whatever else was begun is dropped.
void DecodeIdle();
void ResetDecoder();    // nothing pending, no mouse reference cell
