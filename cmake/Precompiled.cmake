# Precompiled headers for clean builds (the test command's ci preset turns them on).
#
# Most of a unit's time goes to the Qt Quick, QCoro and GoogleTest headers. Unity batches already
# parse them once per batch; the precompiled header makes that once per target, and once for all
# test programs, which share one. The developer preset keeps them off, so a missing include still
# fails there.
option(VEXILO_PRECOMPILED_HEADERS "Precompile the headers most units include" OFF)

# vexilo_precompile_headers(<target> <header>...): no-op unless the option is on.
function(vexilo_precompile_headers target)
  if(VEXILO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
