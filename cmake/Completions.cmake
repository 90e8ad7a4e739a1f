# The bash and zsh completion of conetree, made from the program's own --help by
# scripts/make-completions whenever conetree is built, so that they never drift from its options.
set(QUORBEL_COMPLETION_DIR ${CMAKE_BINARY_DIR}/completions)
add_custom_command(
  OUTPUT ${QUORBEL_COMPLETION_DIR}/conetree ${QUORBEL_COMPLETION_DIR}/_conetree
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORBEL_COMPLETION_DIR}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-completions $<TARGET_FILE:conetree>
          ${QUORBEL_COMPLETION_DIR}/conetree ${QUORBEL_COMPLETION_DIR}/_conetree
  DEPENDS conetree ${PROJECT_SOURCE_DIR}/scripts/make-completions
  COMMENT "Shell completion of conetree"
  VERBATIM)
add_custom_target(conetree_completion ALL
                  DEPENDS ${QUORBEL_COMPLETION_DIR}/conetree ${QUORBEL_COMPLETION_DIR}/_conetree)
install(FILES ${QUORBEL_COMPLETION_DIR}/conetree
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${QUORBEL_COMPLETION_DIR}/_conetree
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

if(BUILD_TESTING)
  add_test(NAME conetree_completion
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/completion/completion_test.sh
                   ${QUORBEL_COMPLETION_DIR}/conetree)
endif()
