# The real orbit files of other formats kept beside the project; the tests
# that read them skip where the folder is absent.
set(QUELMAR_REAL_ORBITS "${CMAKE_SOURCE_DIR}/../shared/data/orbits" CACHE PATH
    "The folder of real orbit files of other formats that the reader tests read")
target_compile_definitions(orbit_tests PRIVATE QUELMAR_REAL_ORBITS="${QUELMAR_REAL_ORBITS}")
