/*
 * Answers the page's questions from the program's own data and keeps no state.
 */
#include "web/page_facts.h"
#include <emscripten.h>
#include "boxkit/dialogs.h"
#include "pc/codepage.h"
#include "picture/pc_colours.h"
#include "report/main_flow.h"

EMSCRIPTEN_KEEPALIVE const uint8_t* PageColours() { return &PcColours[0][0]; }

EMSCRIPTEN_KEEPALIVE int PageFieldWidth() { return PromptFieldWidth(); }

EMSCRIPTEN_KEEPALIVE bool PageFieldTakes(uint32_t code_point) {
    int code = Cp437OfUnicode(char32_t(code_point));
    // The PC's code is tested, not the code point: U+00E9 counts as 0x82.
    return code >= FirstEditCode && code <= LastEditCode;
}
