# Installs this build's program, audio library and desktop files with
# `cmake --install` into a temporary root; the desktop's validators check them,
# and lintian the Debian package CPack makes of them.
add_dependencies(${TEST_TARGET} pryx audiolib pryx_data)
target_compile_definitions(${TEST_TARGET} PRIVATE
  PRYX_CMAKE="${CMAKE_COMMAND}"
  PRYX_CPACK="${CMAKE_CPACK_COMMAND}"
  PRYX_AUDIOLIB_INSTALL_DIR="${PRYX_AUDIOLIB_INSTALL_DIR}")
