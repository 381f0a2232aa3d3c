# lint/qml: qmllint over the module Vexilo with app/.qmllint.ini, whose "warning" categories
# fail the test. It needs the QtQml module's type descriptions (Debian: qml6-module-qtqml).
# Every QML file of the module is linted.
get_target_property(qml_lint_files vexilo_app QT_QML_LINT_FILES)
get_target_property(qml_lint_module_dir vexilo_app QT_QML_MODULE_OUTPUT_DIRECTORY)
get_filename_component(qml_lint_import_dir ${qml_lint_module_dir} DIRECTORY)
add_test(NAME lint/qml
  COMMAND Qt6::qmllint --bare -I ${qml_lint_import_dir} -I ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}
    "--resource;$<JOIN:$<TARGET_PROPERTY:vexilo_app,_qt_generated_qrc_files>,;--resource;>"
    ${qml_lint_files}
  COMMAND_EXPAND_LISTS
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/app)
set_tests_properties(lint/qml PROPERTIES TIMEOUT 300)
