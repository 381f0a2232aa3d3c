# This code writes the user's data: every file and folder a test leaves must be owner-only.
list(APPEND TEST_ENVIRONMENT VEXILO_EXPECT_PRIVATE_FILES=1)
