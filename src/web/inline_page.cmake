# Makes the one self-contained page: the page's shell (PAGE) with the compiled program (SCRIPT,
# the WebAssembly inside it) put in place of its marker, written to OUT.
file(READ "${PAGE}" page)
file(READ "${SCRIPT}" script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script, which would end the page's script early")
endif()
string(REPLACE "/* HDRVUE_PROGRAM */" "${script}" page "${page}")
file(WRITE "${OUT}" "${page}")
