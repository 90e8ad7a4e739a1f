# The Debian package: `cpack -G DEB` in a build directory packs what `cmake --install` puts in
# place (both programs, the include files, the desktop entry and the icon) under /usr.
set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorbel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Turns a description of a directory tree into a 3D cone tree world (VRML 2.0)")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorbel reads a text description of a directory tree, or scans a directory, and writes a\n\
VRML 2.0 world that shows the tree as a three-dimensional cone tree, placed by four\n\
formulas that the user edits. It comes as a Qt window (quorbel) and a command line\n\
(conetree).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The debugging symbols of a RelWithDebInfo build stay in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quorbel developers <maintainers@quorbel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The Qt libraries and the C++ run time, as dpkg-shlibdeps finds them in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# View opens the written world through the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
