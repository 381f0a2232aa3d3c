# The ad page's video draws through OpenGL: its own Xvfb with Mesa's software OpenGL.
set(TEST_ENVIRONMENT "VEXILO_TEST_X_SERVER=private")
set(TEST_TIMEOUT 120)
# Plays real streams in real time.
set(TEST_RESOURCE_LOCK realtime)
