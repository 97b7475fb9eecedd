# GeographicLib is the independent reference of the geodetic conversion tests.
pkg_check_modules(GEOGRAPHICLIB REQUIRED IMPORTED_TARGET geographiclib)
target_link_libraries(numerics_tests PRIVATE PkgConfig::GEOGRAPHICLIB)
