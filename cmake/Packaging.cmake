# The Debian package: `cpack -G DEB` in a build directory packs what `cmake --install` puts in
# place (both programs, the include files, the desktop entry and the icon, the man pages, the
# README and the example) under /usr. scripts/build-package makes it with Debian's hardening
# flags and checks it with lintian.
include(${CMAKE_CURRENT_LIST_DIR}/Manpages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Completions.cmake)

set(QUORBEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorbel)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QUORBEL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/input.txt DESTINATION ${QUORBEL_DOC_DIR}/examples)

set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorbel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Turns a description of a directory tree into a 3D cone tree world (VRML 2.0)")
# CPack prefixes every line with one space, so 79 columns here are the 80 that Debian allows.
set(CPACK_PACKAGE_DESCRIPTION [=[
Quorbel reads a text description of a directory tree, or scans a directory,
and writes a VRML 2.0 world that shows the tree as a three-dimensional cone
tree: every directory and file a shape, the children of each directory on a
cone around it, placed by four formulas that the user edits, with connection
lines, collapsing and rotating subtrees, a head-up display and colouring by
size.

It comes as a Qt window (quorbel) and a command line (conetree).]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

# The Debian revision of the packaging in packaging/debian; the version is
# PROJECT_VERSION-RELEASE, and the top entry of packaging/debian/changelog must name it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The debugging symbols of a RelWithDebInfo build stay in the build tree.
set(CPACK_STRIP_FILES ON)
# Whoever builds the package for a distribution names themselves; scripts/build-package takes
# DEBFULLNAME and DEBEMAIL, as dch does. The default is a reserved domain (RFC 2606) that
# cannot be mistaken for a working address.
set(QUORBEL_DEB_MAINTAINER "The Quorbel developers <maintainers@quorbel.invalid>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORBEL_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries and the C++ run time, as dpkg-shlibdeps finds them in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The 3D view's QML modules and a GL driver are loaded at run time, where the library scan
# cannot see them.
if(QUORBEL_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-quick3d, libgl1-mesa-dri")
endif()
# A VRML browser to look at the worlds; View opens them through the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "view3dscene, xdg-utils")

# copyright, changelog.Debian.gz and the lintian overrides belong to the package only, not to
# `cmake --install`: CPack runs this script on its own staging folder and nowhere else.
set(QUORBEL_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
string(REPLACE "." "\\\\." QUORBEL_DEB_VERSION_REGEX ${QUORBEL_DEB_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake.in
               ${CMAKE_BINARY_DIR}/DebianDocs.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/DebianDocs.cmake)
include(CPack)
