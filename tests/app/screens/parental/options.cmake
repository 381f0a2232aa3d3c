include(${CMAKE_CURRENT_LIST_DIR}/../options.cmake)
