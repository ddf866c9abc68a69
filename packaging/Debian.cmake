# The Debian package: `make package` configures a build for /usr and runs CPack's DEB
# generator on it. A build for any other prefix gets no package target, since its
# paths would not be those a package installs.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  return()
endif()

set(DEBIAN_MAINTAINER "The Tidymote developers <dev@tidymote.io>")
# The build number is the Debian revision, so that a rebuild of one version upgrades.
set(DEBIAN_VERSION "${PROJECT_VERSION}-${TIDYMOTE_BUILD_NUMBER}")
set(DEBIAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tidymote)

# Debian wants its changelog and the licence in the package's doc folder. The changelog
# entry is dated from the newest release of the store listing, so it names no build time.
file(READ ${PROJECT_SOURCE_DIR}/Sources/app/Resources/io.tidymote.Tidymote.metainfo.xml
  metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "The store listing names no release")
endif()
execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 12:00"
  OUTPUT_VARIABLE DEBIAN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
  ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND gzip -9 -n -f -k changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${DEBIAN_DOC_DIR})

# dpkg keeps a user's edits of files under /etc only when the package lists them.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles
  "${TIDYMOTE_AUTOSTART_DIR}/io.tidymote.Tidymote.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidymote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "lock the keyboard, pointer or screen while you wipe them clean")
# Lines of at most 80 characters, as Debian's tools show them unwrapped.
set(CPACK_PACKAGE_DESCRIPTION
  "Tidymote lives in the system tray and locks the keyboard, the keyboard and
pointer, or the whole screen for a few minutes, so you can wipe them clean
without typing or clicking anything by accident. Every lock ends by itself,
and can be ended early.

Tidymote needs an X11 session to block input.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TIDYMOTE_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tidymote.io)
# The libraries come from dpkg-shlibdeps. Qt's platform plugins are loaded at run time,
# where dpkg-shlibdeps cannot see them, and without the xcb one the app cannot start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# xdg-open opens the help and release pages; desktop-file-utils turns the desktop file's
# MimeType into the handler cache that xdg-open reads outside GNOME and KDE.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tidymote)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
