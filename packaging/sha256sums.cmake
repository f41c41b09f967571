# Run by cpack after it packed, before it moves the packages to CPACK_PACKAGE_DIRECTORY:
# SHA256SUMS there, in the format of sha256sum.
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 ${package} sum)
  get_filename_component(name ${package} NAME)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
