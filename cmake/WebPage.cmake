# The web page of `conetree --html` and the window's "Web page" box are made of X_ITE's files,
# which third_party/x_ite pins and `npm ci` fetches there (scripts/install-deps does, for the
# tests). A build without them has no web page at all: no --html, no box. AUTO, the default,
# builds the page when the files are present; the check runs again at every build, so that a
# later npm ci turns the page on.
set(QUORBEL_WEB AUTO CACHE STRING
    "Build the web page of conetree --html (ON, OFF, or AUTO: ON when X_ITE's files are present)")
set_property(CACHE QUORBEL_WEB PROPERTY STRINGS AUTO ON OFF)
set(QUORBEL_XITE_DIST ${PROJECT_SOURCE_DIR}/third_party/x_ite/node_modules/x_ite/dist)

if(QUORBEL_WEB STREQUAL "AUTO")
  file(GLOB QUORBEL_XITE_PRESENT CONFIGURE_DEPENDS ${QUORBEL_XITE_DIST}/x_ite.min.js)
  if(QUORBEL_XITE_PRESENT)
    set(QUORBEL_WEB_BUILT ON)
  else()
    set(QUORBEL_WEB_BUILT OFF)
    message(STATUS "No web page (conetree --html): X_ITE's files are not in third_party/x_ite; "
                   "scripts/install-deps --test fetches them, or -DQUORBEL_WEB=OFF says so")
  endif()
elseif(QUORBEL_WEB)
  if(NOT EXISTS ${QUORBEL_XITE_DIST}/x_ite.min.js)
    message(FATAL_ERROR "QUORBEL_WEB=ON needs X_ITE's files in third_party/x_ite (npm ci there, "
                        "as scripts/install-deps --test does), or -DQUORBEL_WEB=OFF")
  endif()
  set(QUORBEL_WEB_BUILT ON)
else()
  set(QUORBEL_WEB_BUILT OFF)
endif()

# In a header of its own rather than on every compiler command line, so that turning the page
# on or off recompiles only the few files that ask.
set(QUORBEL_WEB_VALUE 0)
if(QUORBEL_WEB_BUILT)
  set(QUORBEL_WEB_VALUE 1)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/build_features.h CONTENT [=[
// What this build has, as cmake/WebPage.cmake decided it.
#ifndef QUORBEL_BUILD_FEATURES_H_
#define QUORBEL_BUILD_FEATURES_H_
#define QUORBEL_WEB @QUORBEL_WEB_VALUE@  // conetree --html and the window's "Web page" box
#endif  // QUORBEL_BUILD_FEATURES_H_
]=] @ONLY)
target_include_directories(quorbel_core PUBLIC ${CMAKE_BINARY_DIR}/generated)
