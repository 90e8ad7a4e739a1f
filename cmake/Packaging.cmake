# What `cmake --install` puts in place besides the programs and the data folder: the man pages,
# the shell completion, the README and the example description. debian/ makes the
# distribution's packages from the same install.
include(${CMAKE_CURRENT_LIST_DIR}/Manpages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Completions.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorbel)
# In the data folder, beside the include files, so that every package has it at one place.
install(FILES ${PROJECT_SOURCE_DIR}/examples/input.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbel/examples)

# The world that debian/tests/example-world holds the installed program to: still the one the
# build writes (a new version changes its header).
if(BUILD_TESTING)
  set(work ${CMAKE_BINARY_DIR}/package-example)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME package_example_world
           COMMAND sh -c "$0 \"$1\" -o example.wrl && cmp example.wrl \"$2\""
                   $<TARGET_FILE:conetree> ${PROJECT_SOURCE_DIR}/examples/input.txt
                   ${PROJECT_SOURCE_DIR}/debian/tests/example.wrl
           WORKING_DIRECTORY ${work})
endif()
