# Installation and the Debian package.
#
#   cmake --install BUILD --prefix PREFIX   the programs in PREFIX/bin, the shipped files in
#                                           PREFIX/share/vorlane, desktop entries, icons,
#                                           AppStream metadata and manual pages
#   scripts/package.sh                      vorlane_VERSION_ARCH.deb from the release preset
#
# Installed programs find their shipped files at ../share/vorlane from their own folder, and
# keep each user's settings and files in the user's XDG folders (platform/ProgramLayout.h).
include(GNUInstallDirs)

set(VORLANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VORLANE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

install(TARGETS Vorlane Brondel vorlane-cli kvax-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped definition, sample results and header picture, copied into the user's folders
# on the first start. The path is fixed relative to bin/, so it does not follow DATADIR.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION share/vorlane)

install(FILES ${VORLANE_PACKAGING_DIR}/org.vorlane.vorlane.desktop
              ${VORLANE_PACKAGING_DIR}/org.vorlane.brondel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon vorlane brondel)
  install(FILES ${VORLANE_PACKAGING_DIR}/icons/${icon}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${VORLANE_PACKAGING_DIR}/icons/${size}/${icon}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()

# AppStream metadata and manual pages carry the version of project().
foreach(component org.vorlane.vorlane org.vorlane.brondel)
  configure_file(${VORLANE_PACKAGING_DIR}/${component}.metainfo.xml
                 ${VORLANE_GENERATED_DIR}/${component}.metainfo.xml @ONLY)
  install(FILES ${VORLANE_GENERATED_DIR}/${component}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endforeach()

# Manual pages, compressed as Debian keeps them (gzip -n: no time stamp, the same bytes on
# every build).
set(man_pages)
foreach(page Vorlane Brondel vorlane-cli kvax-sim)
  configure_file(${VORLANE_PACKAGING_DIR}/man/${page}.1 ${VORLANE_GENERATED_DIR}/man/${page}.1 @ONLY)
  add_custom_command(
    OUTPUT ${VORLANE_GENERATED_DIR}/man/${page}.1.gz
    COMMAND gzip -9nf -k ${VORLANE_GENERATED_DIR}/man/${page}.1
    DEPENDS ${VORLANE_GENERATED_DIR}/man/${page}.1
    COMMENT "Compressing the manual page ${page}(1)")
  list(APPEND man_pages ${VORLANE_GENERATED_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(vorlane_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The station's site-wide defaults (read before each user's own settings, never written by the
# programs): a commented template, a conffile of the package, so an administrator's edits
# survive an upgrade. The programs look for it in <prefix>/etc, and in /etc for /usr.
# The prefix is the one of the install step (the package's is /usr), so it is looked at then.
install(CODE "set(vorlane_site_template \"${VORLANE_PACKAGING_DIR}/Vorlane.ini\")")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(vorlane_site_dir /etc/vorlane)
  else()
    set(vorlane_site_dir ${CMAKE_INSTALL_PREFIX}/etc/vorlane)
  endif()
  file(INSTALL ${vorlane_site_template} DESTINATION ${vorlane_site_dir})
]])

# The package's own documents: the machine-readable copyright file and the changelog, dated by
# the last commit (SOURCE_DATE_EPOCH when the build sets it), so that two builds of one commit
# give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VORLANE_BUILD_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE VORLANE_BUILD_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(NOT VORLANE_BUILD_EPOCH)
    set(VORLANE_BUILD_EPOCH 0)
  endif()
endif()
execute_process(COMMAND date -u -R -d @${VORLANE_BUILD_EPOCH}
                OUTPUT_VARIABLE VORLANE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${VORLANE_PACKAGING_DIR}/changelog ${VORLANE_GENERATED_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${VORLANE_GENERATED_DIR}/changelog.gz
  COMMAND gzip -9nf -k ${VORLANE_GENERATED_DIR}/changelog
  DEPENDS ${VORLANE_GENERATED_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vorlane_changelog ALL DEPENDS ${VORLANE_GENERATED_DIR}/changelog.gz)
install(FILES ${VORLANE_PACKAGING_DIR}/copyright ${VORLANE_GENERATED_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorlane)

# The Debian package: cpack -G DEB in the release tree (scripts/package.sh). dpkg-shlibdeps
# computes the library dependencies from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorlane developers")
set(CPACK_PACKAGE_CONTACT "Vorlane developers <vorlane-dev@vorlane.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vorlane developers <vorlane-dev@vorlane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "noise-power-ratio tests with the KVAX 7300")
# The long description under the summary (CPack indents its lines and turns the empty line
# between the paragraphs into the control file's " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vorlane drives the KVAX 7300 noise-power-ratio test instrument over a serial
line: it runs sweep definitions, draws and judges the NPR curve of the device
under test, saves the results and prints the report, interactively or
unattended from a production line's scripts.

Brondel edits the sweep definitions; vorlane-cli analyses and converts
results files, records them in an SQLite or PostgreSQL results database and
reports the line's lots; kvax-sim simulates the instrument on a
pseudo-terminal, for training and trials without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The form's font (the programs substitute Liberation Sans for the dialogs' face).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VORLANE_PACKAGING_DIR}/conffiles)
# Installed into a staging folder with the prefix /usr, so that /etc/vorlane lands in the
# package and nowhere else.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)
