# The end-to-end tests play real clips in libmpv and wait out a few short limits.
set(TEST_TIMEOUT 120)
