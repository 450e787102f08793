# Installs this build's program, audio library and desktop files with
# `cmake --install` into a temporary root; the desktop's validators check them.
add_dependencies(${TEST_TARGET} pryx audiolib pryx_data)
target_compile_definitions(${TEST_TARGET} PRIVATE
  PRYX_CMAKE="${CMAKE_COMMAND}"
  PRYX_AUDIOLIB_INSTALL_DIR="${PRYX_AUDIOLIB_INSTALL_DIR}")
