# The interface texts: texts/<domain>/<language>.json are turned into the typed C++ catalogue
# (AppLocalizations and one table per language) in the build folder. The generator checks the
# texts first and fails the build on any inconsistency.
# Debian's python3 (a listed package) before whatever PATH offers: a version manager's shim on
# PATH runs several shell scripts per start, seconds each on a busy machine, and the generator
# tests start the interpreter once per case.
find_program(VEXILO_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(VEXILO_SYSTEM_PYTHON3 AND NOT Python3_EXECUTABLE)
  set(Python3_EXECUTABLE ${VEXILO_SYSTEM_PYTHON3})
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Cached so that other folders (the tests) can generate catalogues of their own.
set(VEXILO_PYTHON3 ${Python3_EXECUTABLE} CACHE INTERNAL "")
set(VEXILO_L10N_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate_localizations.py CACHE INTERNAL "")
set(VEXILO_L10N_LANGUAGES ar de en es fr it nl pl pt ru tr)

# vexilo_generate_localizations(<target> TEXTS <dir> CLASS <name> INCLUDE_DIR <dir>
#                               LANGUAGES <codes...> [CONSTANTS <name=value>...])
# Adds the generated catalogue to <target>; its headers are included as "<INCLUDE_DIR>/<file>".
# CONSTANTS are build settings that texts insert as {@name}.
function(vexilo_generate_localizations target)
  cmake_parse_arguments(ARG "" "TEXTS;CLASS;INCLUDE_DIR" "LANGUAGES;CONSTANTS" ${ARGN})
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" base "${ARG_CLASS}")
  string(TOLOWER "${base}" base)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/generated_${base})
  set(dir ${root}/${ARG_INCLUDE_DIR})
  set(outputs ${dir}/${base}.h ${dir}/${base}.cpp)
  foreach(language IN LISTS ARG_LANGUAGES)
    list(APPEND outputs ${dir}/${base}_${language}.h ${dir}/${base}_${language}.cpp)
  endforeach()
  list(JOIN ARG_LANGUAGES "," languages)
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${ARG_TEXTS}/*.json)
  file(RELATIVE_PATH label ${PROJECT_SOURCE_DIR} ${ARG_TEXTS})
  set(constants "")
  foreach(constant IN LISTS ARG_CONSTANTS)
    list(APPEND constants --constant "${constant}")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${VEXILO_PYTHON3} -S ${VEXILO_L10N_GENERATOR}
      --texts ${ARG_TEXTS} --out ${root} --class ${ARG_CLASS} --include-dir ${ARG_INCLUDE_DIR}
      --languages ${languages} --source-label ${label} ${constants}
    DEPENDS ${VEXILO_L10N_GENERATOR} ${texts}
    COMMENT "Checking and generating ${ARG_CLASS} from ${label}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  # Each language's tables use the same file-private names; they compile one file each.
  set_source_files_properties(${outputs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

vexilo_generate_localizations(vexilo_app
  TEXTS ${CMAKE_CURRENT_LIST_DIR}/texts
  CLASS AppLocalizations
  INCLUDE_DIR app/l10n
  LANGUAGES ${VEXILO_L10N_LANGUAGES}
  CONSTANTS "serviceHost=${VEXILO_SERVICE_HOST}")
