# The painted codes are read back with zbar (tests only).
if(NOT TARGET PkgConfig::ZBAR)
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET GLOBAL zbar)
endif()
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::ZBAR)
