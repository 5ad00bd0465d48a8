# Makes the one self-contained page: the page's shell (PAGE), its own script minified by ESBUILD
# and its style without comments, with the compiled program's script (SCRIPT) and its WebAssembly
# (WASM, gzipped by GZIP and then in base64 by BASE64) put in place of their markers, written to OUT.
file(READ "${PAGE}" page)
file(READ "${SCRIPT}" script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script, which would end the page's script early")
endif()
# The page's own script is its first: what lies between the tags goes through esbuild.
string(FIND "${page}" "<script>" start)
string(FIND "${page}" "</script>" end)
math(EXPR start "${start} + 8")
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${page}" ${start} ${length} own)
file(WRITE "${OUT}.js" "${own}")
execute_process(COMMAND ${ESBUILD} --minify --log-level=warning "${OUT}.js"
                OUTPUT_VARIABLE minified COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "${own}" "${minified}" page "${page}")
# The style's comments, which are for whoever reads the source, are left out of the page.
string(FIND "${page}" "<style>" start)
string(FIND "${page}" "</style>" end)
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${page}" ${start} ${length} style)
string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/\n?" "" bare "${style}")
string(REPLACE "${style}" "${bare}" page "${page}")
string(REPLACE "/* HDRVUE_PROGRAM */" "${script}" page "${page}")
execute_process(COMMAND ${GZIP} -9 -n -c "${WASM}" COMMAND ${BASE64} -w 0
                OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "HDRVUE_WASM" "${code}" page "${page}")
file(WRITE "${OUT}" "${page}")
