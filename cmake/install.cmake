# Installation and packaging: the program, the plot tool, the archive script,
# their manual pages and the licence go under the install prefix; `cpack -G DEB`
# makes a Debian package of them.
#   cmake --install build --prefix ~/.local
#   cd build && cpack -G DEB
include(GNUInstallDirs)

install(TARGETS quelmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sample generator, for trying the tool and a processing chain on known products.
if(TARGET quelmar-samplegen)
  install(TARGETS quelmar-samplegen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/quelmar-plot ${CMAKE_SOURCE_DIR}/tools/quelmar-archive-page
                 ${CMAKE_SOURCE_DIR}/tools/quelmar-archive-trends DESTINATION ${CMAKE_INSTALL_BINDIR})
# On the PATH under the project's name; it finds quelmar there too.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/quelmar-check-archive DESTINATION ${CMAKE_INSTALL_BINDIR})
# The four programs above are launchers of the package quelmar_tools, which
# they find at ../share/quelmar from where they are installed.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/tools/quelmar_tools DESTINATION ${CMAKE_INSTALL_DATADIR}/quelmar
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
# The licence in the form Debian's policy asks for (share/doc/quelmar/copyright).
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages are installed gzip-compressed, as Debian's policy asks. gzip -n
# leaves out the name and time stamp, so the same page always gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QUELMAR_MAN_PAGES quelmar.1 quelmar-plot.1 quelmar-check-archive.1 quelmar-samplegen.1)
set(compressed_pages)
foreach(page IN LISTS QUELMAR_MAN_PAGES)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/doc/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Its library dependencies come from dpkg-shlibdeps (in
# dpkg-dev); the plot tool needs the Debian interpreter and its plotting libraries,
# the archive check Python 3's standard library alone (and Slurm's sbatch only for --slurm).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "quelmar developers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "quelmar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check a satellite altimetry product against a precise orbit")
# The summary above is the description's first line; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION
  "quelmar interpolates a precise orbit (a pos_vek, SP3, Earth Explorer,
DORIS (PDS), CCSDS OEM or ILRS CPF orbit file, plain, compressed or zipped;
an inertial one turned Earth-fixed with an IERS Earth orientation file) to
every epoch of an altimetry product (netCDF-4 or netCDF-3, or its product
folder), compares the geodetic latitude, longitude and height with the
product's, and reports one row per epoch and the RMS of the altitude
differences. quelmar --compare compares orbits and products with each other
in the orbit frame, with the signatures of orbit error. quelmar-plot draws
such a report as one picture; quelmar-check-archive checks an archive of
products against the orbits that cover them, or two orbit folders against
each other, in batches on every core or as a Slurm job array, and gathers
one table.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-matplotlib, python3-numpy, python3-netcdf4")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "slurm-client")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
