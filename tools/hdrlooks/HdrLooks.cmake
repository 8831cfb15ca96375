# The built-in looks of the HDR target colour spaces, written at build time
# by the look model's writer. Included once, from the application library's
# folder, after the library is defined.
add_executable(lumora_make_hdr_looks "${CMAKE_CURRENT_LIST_DIR}/MakeHdrLooks.cpp")
target_compile_options(lumora_make_hdr_looks PRIVATE ${LUMORA_WARNINGS})
target_link_libraries(lumora_make_hdr_looks PRIVATE lumora_app)

# lumora_add_hdr_looks(<target> <folder>): writes the two looks into
# <folder>/Helpers/, the helper folder beside a program that lives in <folder>.
function(lumora_add_hdr_looks target folder)
  set(outputs "${folder}/Helpers/KOVA2100PQ1K200.kvl" "${folder}/Helpers/KOVA2100HLG1K200.kvl")
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}/Helpers"
    COMMAND lumora_make_hdr_looks "${folder}/Helpers"
    DEPENDS lumora_make_hdr_looks
    COMMENT "Writing the built-in HDR looks into ${folder}/Helpers"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
