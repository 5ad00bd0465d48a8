// xterm input decoding, for every host whose input comes as what an xterm sends (a terminal, the
// web page): the bytes become PC key events, Ctrl-Break and mouse cells, handed to the PC
// through pc/host_calls.h. A sequence split across reads decodes as if it came whole; an
// unknown or broken one is dropped whole.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes bytes, any number at a time. Hands in at most one key event per byte, counted over
// all the bytes so far: the bytes of a sequence begun before may give one more.
void DecodeInput(const uint8_t* bytes, size_t count);

// How many bytes may be decoded now with every key they give kept: the PC's room (KeyRoom),
// less the keys a sequence begun before may still give (two for Esc Esc, else one). A host takes no more from where its input
// waits, and the rest stays there. But a turn that may sleep (pc/host.h) with no room left
// belongs to a program that reads no key though keys wait (one waiting for a button's release
// behind a full keyboard): its host takes what comes, and keys beyond the room are dropped as
// a full BIOS buffer drops them, so that the release is seen.
size_t DecoderByteBudget(bool may_sleep);

// Decodes the bytes of a stream of keys with no terminal behind it: each byte is a key (a UTF-8
// character one key), Esc included; no sequences, so no mouse reports and no Esc delay.
void DecodeStreamInput(const uint8_t* bytes, size_t count);

bool DecoderWaiting();  // the bytes so far are the start of a sequence: more may follow
// No byte followed in time, or the input ended: a lone Esc is EscKey, Esc Esc two of them,
// and whatever else was begun is dropped.
void DecodeIdle();
void ResetDecoder();    // nothing pending
