# Video views draw through OpenGL: these tests run on their own Xvfb (started by the shared
# test main) with the xcb platform and Mesa's software OpenGL.
set(TEST_ENVIRONMENT "VEXILO_TEST_X_SERVER=private")
set(TEST_TIMEOUT 120)
# Plays real streams in real time.
set(TEST_RESOURCE_LOCK realtime)
