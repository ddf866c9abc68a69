# Read by CPack once per generator: each package carries every component of the install
# but the other kind of package's own.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL rpm)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL debian)
endif()
