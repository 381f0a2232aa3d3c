# The program under a private X server, playing and drawing in real time.
include(${CMAKE_CURRENT_LIST_DIR}/../options.cmake)
set(TEST_RESOURCE_LOCK realtime)
