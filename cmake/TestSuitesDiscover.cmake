# Run by CTest (see TestSuites.cmake): lists a GoogleTest program's cases and writes one test per
# suite (or per run of unlocked suites of an area) into CTEST_FILE, with the name prefix, limits,
# environment and lock of the test area whose folder holds the suite's source file.
set(vexilo_test_suite_areas "")

# vexilo_test_suite_area(SOURCE_DIR <folder below the project's> PREFIX <prefix> TIMEOUT <seconds per case>
#                        [RESOURCE_LOCK <lock>] [UNLOCKED_SUITES <suite>...]
#                        [ENVIRONMENT <NAME=value>...])
macro(vexilo_test_suite_area)
  cmake_parse_arguments(area_arg "" "SOURCE_DIR;PREFIX;TIMEOUT;RESOURCE_LOCK" "ENVIRONMENT;UNLOCKED_SUITES"
    ${ARGN})
  list(APPEND vexilo_test_suite_areas "${area_arg_SOURCE_DIR}")
  set("vexilo_area_prefix_${area_arg_SOURCE_DIR}" "${area_arg_PREFIX}")
  set("vexilo_area_timeout_${area_arg_SOURCE_DIR}" "${area_arg_TIMEOUT}")
  set("vexilo_area_lock_${area_arg_SOURCE_DIR}" "${area_arg_RESOURCE_LOCK}")
  set("vexilo_area_environment_${area_arg_SOURCE_DIR}" "${area_arg_ENVIRONMENT}")
  set("vexilo_area_unlocked_${area_arg_SOURCE_DIR}" "${area_arg_UNLOCKED_SUITES}")
endmacro()

# vexilo_write_suite_test(<script variable> <area> <lock> <time limit> <suite>...): appends one test
# running the given suites of an area in one process, named by its area's prefix and the suites.
macro(vexilo_write_suite_test script_var write_area write_lock write_timeout)
  set(write_suites ${ARGN})
  set(write_timeout_capped ${write_timeout})
  if(write_timeout_capped GREATER 1800)
    set(write_timeout_capped 1800)
  endif()
  # Without timings of its own (a fresh build folder) CTest starts the costliest tests first.
  # Suites that hold a lock run one after another: they go first, so that chain runs beside
  # the rest instead of after it; then the larger tests, by their cases' time limits.
  set(write_cost ${write_timeout})
  if(NOT "${write_lock}" STREQUAL "")
    math(EXPR write_cost "${write_cost} + 100000")
  endif()
  list(JOIN write_suites "+" write_joined)
  set(write_name "${vexilo_area_prefix_${write_area}}${write_joined}")
  list(TRANSFORM write_suites APPEND ".*")
  list(JOIN write_suites ":" write_filter)
  set(write_environment ${vexilo_area_environment_${write_area}} VEXILO_TEST_SKIP_STATUS=77)
  string(APPEND ${script_var}
    "add_test([==[${write_name}]==] [==[${arg_EXECUTABLE}]==] [==[--gtest_filter=${write_filter}]==])\n"
    "set_tests_properties([==[${write_name}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]"
    " TIMEOUT ${write_timeout_capped} SKIP_RETURN_CODE 77 COST ${write_cost}"
    " ENVIRONMENT [==[${write_environment}]==]")
  if(NOT "${write_lock}" STREQUAL "")
    string(APPEND ${script_var} " RESOURCE_LOCK [==[${write_lock}]==]")
  endif()
  string(APPEND ${script_var} ")\n")
endmacro()

function(vexilo_discover_test_suites)
  cmake_parse_arguments(arg "" "EXECUTABLE;WORKING_DIRECTORY;CTEST_FILE" "" ${ARGN})
  # The listing as JSON names each case's source file, which tells its area.
  set(listing "${arg_CTEST_FILE}.json")
  file(REMOVE "${listing}")
  # Loading Qt and its plugins to list the cases may take long on a loaded machine.
  execute_process(
    COMMAND "${arg_EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${listing}"
    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
    TIMEOUT 120
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT EXISTS "${listing}")
    message(FATAL_ERROR "Listing the tests of ${arg_EXECUTABLE} failed (${result}):\n${output}")
  endif()
  file(READ "${listing}" json)
  string(JSON suite_count LENGTH "${json}" testsuites)

  set(script "")
  if(NOT DEFINED vexilo_suites_per_test)
    set(vexilo_suites_per_test 1)
  endif()
  foreach(area IN LISTS vexilo_test_suite_areas)
    set("vexilo_group_${area}_suites" "")
    set("vexilo_group_${area}_timeout" 0)
    set("vexilo_group_${area}_cases" 0)
  endforeach()
  if(suite_count GREATER 0)
    math(EXPR last_suite "${suite_count} - 1")
    foreach(index RANGE ${last_suite})
      # One suite's part at a time: each query parses the text it is given.
      string(JSON suite_json GET "${json}" testsuites ${index})
      string(JSON suite GET "${suite_json}" name)
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
      endif()
      string(JSON case_count LENGTH "${suite_json}" testsuite)
      set(enabled 0)
      set(file "")
      if(case_count GREATER 0)
        math(EXPR last_case "${case_count} - 1")
        foreach(case_index RANGE ${last_case})
          string(JSON case GET "${suite_json}" testsuite ${case_index} name)
          if(NOT case MATCHES "^DISABLED_")
            math(EXPR enabled "${enabled} + 1")
          endif()
        endforeach()
        string(JSON file GET "${suite_json}" testsuite 0 file)
      endif()
      if(enabled EQUAL 0)
        continue()
      endif()

      # The area whose folder holds the file. A compiler cache may have made the path relative:
      # areas are matched by their path below the project's folder.
      get_filename_component(file_dir "${file}" DIRECTORY)
      set(area "")
      foreach(candidate IN LISTS vexilo_test_suite_areas)
        string(LENGTH "${candidate}" candidate_length)
        string(LENGTH "${file_dir}" file_dir_length)
        math(EXPR start "${file_dir_length} - ${candidate_length} - 1")
        if(file_dir STREQUAL candidate)
          set(area "${candidate}")
        elseif(start GREATER_EQUAL 0)
          string(SUBSTRING "${file_dir}" ${start} -1 tail)
          if(tail STREQUAL "/${candidate}")
            set(area "${candidate}")
          endif()
        endif()
      endforeach()
      if(area STREQUAL "")
        message(FATAL_ERROR "${arg_EXECUTABLE}: the suite ${suite} (${file}) is in none of its test folders")
      endif()

      math(EXPR timeout "${vexilo_area_timeout_${area}} * ${enabled}")
      set(lock "${vexilo_area_lock_${area}}")
      # (CTest reads this file without the project's policies: no IN_LIST)
      list(FIND "vexilo_area_unlocked_${area}" "${suite}" unlocked)
      if(unlocked GREATER -1)
        set(lock "")
      endif()
      if(lock OR vexilo_suites_per_test LESS_EQUAL 1)
        vexilo_write_suite_test(script "${area}" "${lock}" ${timeout} "${suite}")
        continue()
      endif()
      # Suites that need no lock share a process with the next ones of their area: starting a
      # test program (Qt Quick and its libraries) costs more CPU than most suites' cases.
      set(group_var "vexilo_group_${area}")
      list(APPEND "${group_var}_suites" "${suite}")
      math(EXPR "${group_var}_timeout" "${${group_var}_timeout} + ${timeout}")
      math(EXPR "${group_var}_cases" "${${group_var}_cases} + ${enabled}")
      list(LENGTH "${group_var}_suites" grouped)
      if(grouped GREATER_EQUAL vexilo_suites_per_test OR ${${group_var}_cases} GREATER_EQUAL 40)
        vexilo_write_suite_test(script "${area}" "" ${${group_var}_timeout} ${${group_var}_suites})
        set("${group_var}_suites" "")
        set("${group_var}_timeout" 0)
        set("${group_var}_cases" 0)
      endif()
    endforeach()
  endif()
  foreach(area IN LISTS vexilo_test_suite_areas)
    if(NOT "${vexilo_group_${area}_suites}" STREQUAL "")
      vexilo_write_suite_test(script "${area}" "" ${vexilo_group_${area}_timeout} ${vexilo_group_${area}_suites})
    endif()
  endforeach()
  file(REMOVE "${listing}")
  file(WRITE "${arg_CTEST_FILE}" "${script}")
endfunction()
