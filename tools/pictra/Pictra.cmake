# The viewer's reference still, written at build time by a program of ours.
# Included once, from the application library's folder.
add_executable(lumora_make_pictra "${CMAKE_CURRENT_LIST_DIR}/MakePictra.cpp")
target_compile_options(lumora_make_pictra PRIVATE ${LUMORA_WARNINGS})
target_link_libraries(lumora_make_pictra PRIVATE lumora_fileio lumora_colorcore lumora_base)

# lumora_add_pictra(<target> <folder>): writes <folder>/Helpers/pictra.dpx,
# the helper folder beside a program that lives in <folder>.
function(lumora_add_pictra target folder)
  set(output "${folder}/Helpers/pictra.dpx")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}/Helpers"
    COMMAND lumora_make_pictra "${output}"
    DEPENDS lumora_make_pictra
    COMMENT "Writing ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
