# Every library comes from Debian 12 packages (scripts/debian-packages.txt).
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Network Concurrent DBus Gui Qml Quick QuickControls2 Multimedia OpenGL ShaderTools Test QuickTest)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network Qml)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
find_package(simdjson REQUIRED)
find_package(EXPAT REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

qt_standard_project_setup()
qcoro_enable_coroutines()
