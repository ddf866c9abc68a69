# Removes every file and link an install put down, as its manifest lists them:
#   cmake -DMANIFEST=build/install_manifest.txt -P scripts/uninstall.cmake
# (what `make uninstall` runs). The manifest holds the paths under the prefix, without the
# DESTDIR they were staged in: the same DESTDIR must be set here. Folders stay: others
# may share them.
if(NOT MANIFEST)
  message(FATAL_ERROR "uninstall: say which manifest, with -DMANIFEST=<build>/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: ${MANIFEST} is missing; it is written by `cmake --install` "
    "(make install), and nothing was installed from this build tree")
endif()

file(STRINGS "${MANIFEST}" installed)
set(left "")
foreach(listed IN LISTS installed)
  set(path "$ENV{DESTDIR}${listed}")
  # A link counts as there even when what it points to is gone already.
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    message(STATUS "Already gone: ${path}")
    continue()
  endif()
  message(STATUS "Removing: ${path}")
  file(REMOVE "${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    list(APPEND left "${path}")
  endif()
endforeach()

if(left)
  list(JOIN left "\n  " left)
  message(FATAL_ERROR "uninstall: could not remove (run it as the user who installed):\n  ${left}")
endif()
