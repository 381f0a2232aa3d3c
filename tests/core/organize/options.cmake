# The classifier is checked on the channels the benchmarks generate.
target_sources(${TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support/organizer_live_generator.cpp)
