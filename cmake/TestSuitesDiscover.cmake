# Run by CTest (see TestSuites.cmake): lists a GoogleTest program's cases and writes one test per
# suite into CTEST_FILE.
function(vexilo_discover_test_suites)
  cmake_parse_arguments(arg "" "EXECUTABLE;WORKING_DIRECTORY;PREFIX;TIMEOUT;CTEST_FILE;RESOURCE_LOCK"
    "ENVIRONMENT" ${ARGN})
  # Loading Qt and its plugins to list the cases may take long on a loaded machine.
  execute_process(
    COMMAND "${arg_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
    TIMEOUT 120
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${arg_EXECUTABLE} failed (${result}):\n${output}")
  endif()

  # Suite names, in the program's order, with their number of enabled cases.
  set(suites "")
  set(suite "")
  string(REPLACE "\n" ";" lines "${output}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_|/DISABLED_")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
      endif()
    elseif(line MATCHES "^  ([A-Za-z0-9_/]+)" AND NOT suite STREQUAL "")
      if(DEFINED count_${suite} AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()

  set(environment ${arg_ENVIRONMENT} VEXILO_TEST_SKIP_STATUS=77)
  set(script "")
  foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
      continue()
    endif()
    math(EXPR timeout "${arg_TIMEOUT} * ${count_${suite}}")
    if(timeout GREATER 1800)
      set(timeout 1800)
    endif()
    set(name "${arg_PREFIX}${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${arg_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]"
      " TIMEOUT ${timeout} SKIP_RETURN_CODE 77"
      " ENVIRONMENT [==[${environment}]==]")
    if(arg_RESOURCE_LOCK)
      string(APPEND script " RESOURCE_LOCK [==[${arg_RESOURCE_LOCK}]==]")
    endif()
    string(APPEND script ")\n")
  endforeach()
  file(WRITE "${arg_CTEST_FILE}" "${script}")
endfunction()
