# Precompiled headers for clean builds (the test command's ci preset turns them on).
#
# Only where they pay: the core library's units all parse QtCore, QCoro and simdjson, which
# take a fifth of each batch. The Qt Quick and GoogleTest headers of the application library and
# the test programs make a header of some 200 MB whose loading costs more than the parsing it
# saves. The developer preset keeps them off, so a missing include still fails there.
option(VEXILO_PRECOMPILED_HEADERS "Precompile the headers most units include" OFF)

# vexilo_precompile_headers(<target> <header>...): no-op unless the option is on.
function(vexilo_precompile_headers target)
  if(VEXILO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
