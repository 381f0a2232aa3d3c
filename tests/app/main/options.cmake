# This code writes the user's data: every file and folder a test leaves must be owner-only.
list(APPEND TEST_ENVIRONMENT VEXILO_EXPECT_PRIVATE_FILES=1)
# The program itself is started by the tests of its entry.
add_dependencies(${TEST_TARGET} vexilotv)
target_compile_definitions(${TEST_TARGET} PRIVATE
  VEXILO_APP_BINARY="$<TARGET_FILE:vexilotv>"
  VEXILO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set(TEST_TIMEOUT 180)
# The home screenshots load a generated provider list, as the benchmarks do.
target_sources(${TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support/m3u_playlist_generator.cpp
  ${PROJECT_SOURCE_DIR}/bench/support/organizer_live_generator.cpp)
# The about section's QR codes are read back with zbar (tests only).
if(NOT TARGET PkgConfig::ZBAR)
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET GLOBAL zbar)
endif()
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::ZBAR)
