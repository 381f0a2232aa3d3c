# The source check of the durable writers reads the tree itself.
target_compile_definitions(${TEST_TARGET} PRIVATE VEXILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
