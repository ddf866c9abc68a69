# The packages: `make package` configures a build for /usr and runs CPack on it, which
# makes a Debian package (Debian.cmake) and an RPM for Fedora and openSUSE (Rpm.cmake)
# from the same install. A build for any other prefix gets no package target: packages
# install under /usr.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  return()
endif()

set(TIDYMOTE_MAINTAINER "The Tidymote developers <dev@tidymote.io>")
set(TIDYMOTE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tidymote)

# Both changelogs are dated from the newest release of the store listing, so they name no
# build time.
file(READ ${PROJECT_SOURCE_DIR}/Sources/app/Resources/io.tidymote.Tidymote.metainfo.xml
  metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "The store listing names no release")
endif()
set(TIDYMOTE_RELEASE_DAY "${CMAKE_MATCH_2}")

set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGE_NAME tidymote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tidymote developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${TIDYMOTE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "lock the keyboard, pointer or screen while you wipe them clean")
# Lines of at most 80 characters, as Debian's tools show them unwrapped. The last
# paragraph says where locks hold, as the store listing does.
set(CPACK_PACKAGE_DESCRIPTION
  "Tidymote lives in the system tray and locks the keyboard, the keyboard and
pointer, or the whole screen for a few minutes, so you can wipe them clean
without typing or clicking anything by accident. Every lock ends by itself,
and can be ended early.

It locks on X11, and on Wayland under sway and the other wlroots compositors
and under KDE Plasma. Under GNOME on Wayland it locks the keyboard together
with the pointer, and the screen, once you allow it in the dialog GNOME Shell
shows the first time. It locks the keyboard alone there through its own
GNOME Shell extension, once that is enabled.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What only one kind of package carries (Debian's changelog and lintian overrides, the
# RPM's licence folder) is installed as a component of its own, which a plain
# `cmake --install` leaves out; each generator takes every component but the other's.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageComponents.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/Debian.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Rpm.cmake)
include(CPack)
