# Man pages conetree.1 and quorbel.1, made by help2man when the programs are built, so that they
# never drift from --help. The sections on the description format, the formulas and the include
# files come from man/*.h2m.
option(QUORBEL_MAN "Make and install the man pages (needs help2man and gzip)" ON)
if(NOT QUORBEL_MAN)
  return()
endif()
find_program(QUORBEL_HELP2MAN help2man)
find_program(QUORBEL_GZIP gzip)
if(NOT QUORBEL_HELP2MAN OR NOT QUORBEL_GZIP)
  message(WARNING "help2man or gzip not found: no man pages (apt-get install help2man, "
                  "or -DQUORBEL_MAN=OFF to silence this)")
  return()
endif()

set(QUORBEL_MAN_SOURCE ${PROJECT_SOURCE_DIR}/man)
set(QUORBEL_MAN_BUILD ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${QUORBEL_MAN_BUILD})
set(QUORBEL_HELP2MAN_ARGS --no-info --section=1 "--manual=User Commands"
    "--source=Quorbel ${PROJECT_VERSION}" --include=${QUORBEL_MAN_SOURCE}/common.h2m)

# quorbel_man(NAME HELP2MAN_ARGS... DEPENDS ... [ENV VAR=VALUE...]): NAME.1.gz from help2man;
# -n keeps the gzip header free of a time stamp, so that two builds of the same tree give the
# same package.
function(quorbel_man name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;ENV" ${ARGN})
  set(page ${QUORBEL_MAN_BUILD}/${name}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env ${ARG_ENV} ${QUORBEL_HELP2MAN} ${QUORBEL_HELP2MAN_ARGS}
            --include=${QUORBEL_MAN_SOURCE}/${name}.h2m --output=${page}
            ${ARG_UNPARSED_ARGUMENTS}
    COMMAND ${QUORBEL_GZIP} -9nf ${page}
    DEPENDS ${QUORBEL_MAN_SOURCE}/common.h2m ${QUORBEL_MAN_SOURCE}/${name}.h2m ${ARG_DEPENDS}
    WORKING_DIRECTORY ${QUORBEL_MAN_BUILD}
    COMMENT "Man page ${name}.1"
    VERBATIM)
  add_custom_target(${name}_man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

quorbel_man(conetree $<TARGET_FILE:conetree> DEPENDS conetree)
if(QUORBEL_GUI)
  # --help and --version are answered before Qt looks for a display.
  quorbel_man(quorbel $<TARGET_FILE:quorbel> DEPENDS quorbel)
endif()
