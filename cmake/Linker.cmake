# A faster linker when the preset names one (VEXILO_LINKER: lld or mold) and the compiler
# can use it; otherwise the toolchain's default linker.
include(CheckLinkerFlag)
set(VEXILO_LINKER "" CACHE STRING "Linker passed to -fuse-ld= (empty: the default linker)")
if(VEXILO_LINKER)
  check_linker_flag(CXX "-fuse-ld=${VEXILO_LINKER}" VEXILO_LINKER_WORKS)
  if(VEXILO_LINKER_WORKS)
    add_link_options("-fuse-ld=${VEXILO_LINKER}")
  else()
    message(STATUS "Linker ${VEXILO_LINKER} not usable here: using the default linker")
  endif()
endif()
