# What `cmake --install` gives: the plug-in, the stand-in GPU runtime, zvxenc and the headers for a host.

include(GNUInstallDirs)

# The three share a folder, because each looks for the next in its own. Where libraries do not belong among the
# programs, that folder is a private one, and a link leads to zvxenc.
if(WIN32)
  set(ZVX_INSTALL_FOLDER ${CMAKE_INSTALL_BINDIR})
else()
  set(ZVX_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/zvxhevc)
  file(RELATIVE_PATH program ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/zvxhevc/zvxenc)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install)
  file(CREATE_LINK ${program} ${PROJECT_BINARY_DIR}/install/zvxenc SYMBOLIC)
  install(FILES ${PROJECT_BINARY_DIR}/install/zvxenc TYPE BIN)
endif()

install(TARGETS zvxhevc gpkrrt32 zvxenc DESTINATION ${ZVX_INSTALL_FOLDER})
install(DIRECTORY include/zvx TYPE INCLUDE)
install(FILES docs/plugin.md docs/tracing.md TYPE DOC)
