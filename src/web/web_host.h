// The web host: what pc/host.h declares, for a PC that runs compiled to WebAssembly inside a web
// page (src/web/page.html). The page owns the folder's files, the 80x25 grid and the browser's
// events; the host shows the text page on the grid and takes the page's input in at each turn.
//
// The page hands input over as what a terminal sends for it: a key as its xterm bytes (UTF-8
// for a character, ESC [ 1 ; 5 A for Ctrl-Up, 0x03 for Ctrl-C), a mouse change as an SGR mouse
// report in cells. The xterm decoder that the terminal host uses too (src/xterm/) turns those
// into the PC's keys, Ctrl-Break and mouse cells, so that every key and every movement means in
// the page exactly what it means in a terminal. Each piece of input comes whole: a lone Esc is
// settled at once, with no delay. What the PC has no room for yet stays in the page's pending
// input. The host declares nothing beyond pc/host.h.
#pragma once
