# The home tests load generated provider lists, as the benchmarks do.
target_sources(${TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support/m3u_playlist_generator.cpp
  ${PROJECT_SOURCE_DIR}/bench/support/organizer_live_generator.cpp)
set(TEST_TIMEOUT 180)
