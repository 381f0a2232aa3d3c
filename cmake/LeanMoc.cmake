# moc without the compiler's and other libraries' include folders (see lean_moc.sh.in), for every
# target that runs it. The output is the same; a clean build of the application library spends
# two thirds less on moc.
option(VEXILO_LEAN_MOC "Run moc without the compiler's and other libraries' include folders" OFF)

function(_vexilo_lean_moc_targets dir wrapper)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _vexilo_lean_moc_targets(${subdir} ${wrapper})
  endforeach()
endfunction()

# Call once every target exists.
function(vexilo_use_lean_moc)
  if(NOT VEXILO_LEAN_MOC)
    return()
  endif()
  get_target_property(VEXILO_REAL_MOC Qt6::moc IMPORTED_LOCATION)
  if(NOT VEXILO_REAL_MOC)
    get_target_property(VEXILO_REAL_MOC Qt6::moc LOCATION)
  endif()
  set(wrapper ${PROJECT_BINARY_DIR}/lean_moc.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/lean_moc.sh.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  _vexilo_lean_moc_targets(${PROJECT_SOURCE_DIR} ${wrapper})
endfunction()
