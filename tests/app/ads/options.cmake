# The end-to-end tests play real clips in libmpv and wait out a few short limits.
set(TEST_TIMEOUT 120)
# Plays real streams in real time.
set(TEST_RESOURCE_LOCK realtime)
