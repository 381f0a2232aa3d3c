# A small catalogue generated from fixtures shows the generated formatting end to end; the
# generator itself is run against broken catalogues from the tests.
vexilo_generate_localizations(${TEST_TARGET}
  TEXTS ${CMAKE_CURRENT_LIST_DIR}/fixtures/sample
  CLASS SampleLocalizations
  INCLUDE_DIR tests/app/l10n
  LANGUAGES en de fr ar ru pl)
target_compile_definitions(${TEST_TARGET} PRIVATE
  VEXILO_PYTHON3="${VEXILO_PYTHON3}"
  VEXILO_L10N_GENERATOR="${VEXILO_L10N_GENERATOR}"
  VEXILO_L10N_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
  VEXILO_SERVICE_HOST="${VEXILO_SERVICE_HOST}")
