# The RPM's own settings and files (included from Packages.cmake), for Fedora and
# openSUSE. Its dependencies are capabilities that both distributions' packages provide,
# never package names, which differ between them.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE ${TIDYMOTE_BUILD_NUMBER})
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_URL https://tidymote.io)
set(CPACK_RPM_PACKAGE_SUMMARY "Lock the keyboard, pointer or screen while you wipe them clean")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Installed anywhere but /usr, the autostart entry and the links would point nowhere.
set(CPACK_PACKAGE_RELOCATABLE OFF)

# rpmbuild reads the libraries the programs load (libQt6Widgets.so.6()(64bit) and the
# rest) and what the desktop file and store listing offer. Qt's platform plugins are
# loaded at run time, out of its sight: the xcb one ships beside libQt6XcbQpa on both
# distributions. The Wayland one is wanted only in a Wayland session without XWayland:
# openSUSE's package provides it by name, Fedora's holds it with libQt6WaylandClient.
# xdg-open opens the help and release pages.
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
set(CPACK_RPM_PACKAGE_REQUIRES "libQt6XcbQpa.so.6()(64bit)")
# This CPack has no setting for weak dependencies but Suggests, nor one for the packager:
# those tags go in as they stand.
set(CPACK_RPM_SPEC_MORE_DEFINE
  "Packager: ${TIDYMOTE_MAINTAINER}
Recommends: (libqwayland-generic.so()(64bit) or libQt6WaylandClient.so.6()(64bit))
Recommends: /usr/bin/xdg-open")

# The licence, where both distributions keep licences.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/tidymote COMPONENT rpm EXCLUDE_FROM_ALL)
set(CPACK_RPM_USER_FILELIST
  "%license ${CMAKE_INSTALL_FULL_DATADIR}/licenses/tidymote/copyright"
  # rpm keeps a user's edits of it on upgrade, as dpkg does.
  "%config(noreplace) ${TIDYMOTE_AUTOSTART_DIR}/io.tidymote.Tidymote.desktop")

# The package owns its own folders only, not the desktop's shared ones (those of the icon
# theme, the menu, the store listings, autostart and GNOME Shell's extensions).
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /etc/xdg /etc/xdg/autostart
  /usr/share/applications /usr/share/metainfo /usr/share/licenses
  /usr/share/man /usr/share/man/man1 /usr/share/gnome-shell /usr/share/gnome-shell/extensions
  /usr/share/icons /usr/share/icons/hicolor /usr/share/icons/hicolor/scalable
  /usr/share/icons/hicolor/scalable/apps /usr/share/icons/hicolor/symbolic
  /usr/share/icons/hicolor/symbolic/apps)
foreach(size IN LISTS TIDYMOTE_ICON_SIZES)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()

execute_process(COMMAND date -u -d "${TIDYMOTE_RELEASE_DAY} 12:00" "+%a %b %d %Y"
  OUTPUT_VARIABLE RPM_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/rpm/changelog.in ${CMAKE_BINARY_DIR}/rpm/changelog @ONLY)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_BINARY_DIR}/rpm/changelog)
