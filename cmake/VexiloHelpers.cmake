# Shared compile settings for the project's own targets.
function(vexilo_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
