# Run by `cmake --install`: writes the desktop entry for the prefix being installed to, which names
# the installed program by its full path. Needs PRAVIK_DESKTOP_TEMPLATE, PRAVIK_DESKTOP_ENTRY and
# PRAVIK_BINDIR.
set(PRAVIK_INSTALLED_PROGRAM "${CMAKE_INSTALL_PREFIX}/${PRAVIK_BINDIR}/pravik")
# The entry quotes the path (blanks are fine); these characters would need escapes of their own.
foreach(character "\"" "`" "$" "\\" "%" "\n")
  string(FIND "${PRAVIK_INSTALLED_PROGRAM}" "${character}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the install prefix ${CMAKE_INSTALL_PREFIX} holds a character that a "
                        "desktop entry cannot name as it is (one of \" ` $ \\ % or a line break)")
  endif()
endforeach()
configure_file("${PRAVIK_DESKTOP_TEMPLATE}" "${PRAVIK_DESKTOP_ENTRY}" @ONLY)
