# The demo looks of the look library, written at build time by the look
# model's writer. Included once, from the application library's folder, after
# the library is defined.
add_executable(lumora_make_demo_looks "${CMAKE_CURRENT_LIST_DIR}/MakeDemoLooks.cpp")
target_compile_options(lumora_make_demo_looks PRIVATE ${LUMORA_WARNINGS})
target_link_libraries(lumora_make_demo_looks PRIVATE lumora_app)

# lumora_add_demo_looks(<target> <folder>): writes the looks into
# <folder>/Helpers/DemoLookFiles/, beside a program that lives in <folder>.
function(lumora_add_demo_looks target folder)
  set(demo_folder "${folder}/Helpers/DemoLookFiles")
  set(outputs "${demo_folder}/Warm.kvl" "${demo_folder}/Cool.kvl" "${demo_folder}/Bleach Bypass.kvl"
              "${demo_folder}/Day For Night.kvl")
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${demo_folder}"
    COMMAND lumora_make_demo_looks "${demo_folder}"
    DEPENDS lumora_make_demo_looks
    COMMENT "Writing the demo looks into ${demo_folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
