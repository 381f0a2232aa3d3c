# The keep-awake tests talk to a dbus-daemon of their own; nothing here may reach the machine's
# session bus.
set(TEST_ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=")
set(TEST_TIMEOUT 60)
