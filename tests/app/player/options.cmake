# The pop-out launcher's tests start a small stand-in for the window process.
add_executable(popout_window_stub ${CMAKE_CURRENT_LIST_DIR}/popout_window_stub/popout_window_stub.cpp)
target_link_libraries(popout_window_stub PRIVATE vexilo_app)
vexilo_set_warnings(popout_window_stub)
add_dependencies(${TEST_TARGET} popout_window_stub)
target_compile_definitions(${TEST_TARGET} PRIVATE VEXILO_POPOUT_WINDOW_STUB="$<TARGET_FILE:popout_window_stub>")
# The pop-out window's tests run the program itself.
add_dependencies(${TEST_TARGET} vexilotv)
target_compile_definitions(${TEST_TARGET} PRIVATE VEXILO_APP_BINARY="$<TARGET_FILE:vexilotv>")
# Plays real streams in real time.
set(TEST_RESOURCE_LOCK realtime)
# These run on a fake clock or check plain values: they need no real time to themselves.
set(TEST_UNLOCKED_SUITES PlayerControllerClockTest PlayerControllerRecoveryTest PlayerViewUpNextTest
  UpNextOverlayTest UpNextVisibilityTest PlayerPreferencesTest PlayerPreferencesFileTest PopOutPresenceTest
  PopOutRequest ProcessPopOutLauncherTest MediaTracksFromTest MpvPlayableUrl
  PlaybackFailureClassifierTest)
