# The keep-awake end-to-end test talks to a dbus-daemon of its own; nothing here may reach the
# machine's session bus.
set(TEST_ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=")
set(TEST_TIMEOUT 120)
# Plays real streams in real time.
set(TEST_RESOURCE_LOCK realtime)
