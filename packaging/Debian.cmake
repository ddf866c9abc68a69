# The Debian package's own settings and files (included from Packages.cmake).
# The build number is the Debian revision, so that a rebuild of one version upgrades.
set(DEBIAN_MAINTAINER "${TIDYMOTE_MAINTAINER}")
set(DEBIAN_VERSION "${PROJECT_VERSION}-${TIDYMOTE_BUILD_NUMBER}")

# Debian wants its changelog and the licence in the package's doc folder.
execute_process(COMMAND date -u -R -d "${TIDYMOTE_RELEASE_DAY} 12:00"
  OUTPUT_VARIABLE DEBIAN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
  ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND gzip -9 -n -f -k changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
  ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${TIDYMOTE_DOC_DIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tidymote
  COMPONENT debian EXCLUDE_FROM_ALL)

# dpkg keeps a user's edits of files under /etc only when the package lists them.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles
  "${TIDYMOTE_AUTOSTART_DIR}/io.tidymote.Tidymote.desktop\n")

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
# MimeType into the handler cache that xdg-open reads outside GNOME and KDE; qt6-wayland
# holds Qt's Wayland platform, which the windows use in a Wayland session without XWayland;
# qt6-translations-l10n holds Qt's own texts (the dialogs' standard buttons) in the user's
# language, beside the app's own translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, desktop-file-utils, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
