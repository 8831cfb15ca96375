# The LUT-file writers in Python, placed as Resources/Python/lutio beside a
# program; the scripting bridge looks for the "Python" folder there.
# Included once, from the application library's folder.
include(GNUInstallDirs)

# The package's modules and its description of the export formats.
function(lumora_lutio_files result)
  file(GLOB files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/Python/lutio/*.py")
  list(APPEND files "${PROJECT_SOURCE_DIR}/resources/Python/lutio/formats.txt")
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# lumora_add_lutio(<target> <folder>): copies the package to
# <folder>/Resources/Python/lutio, for a program that lives in <folder>.
function(lumora_add_lutio target folder)
  lumora_lutio_files(sources)
  set(destination "${folder}/Resources/Python/lutio")
  set(outputs "")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME)
    list(APPEND outputs "${destination}/${name}")
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${destination}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${sources} "${destination}"
    DEPENDS ${sources}
    COMMENT "Placing the lutio package in ${destination}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

lumora_lutio_files(lumora_lutio_sources)
install(FILES ${lumora_lutio_sources} DESTINATION "${CMAKE_INSTALL_BINDIR}/Resources/Python/lutio")

# lumora_add_export_formats(<target>): the export dialog's format table,
# made from the package's description for <target> as "app/ExportLutFormats.inc".
function(lumora_add_export_formats target)
  lumora_lutio_files(sources)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(script "${PROJECT_SOURCE_DIR}/cmake/make_export_formats.py")
  add_custom_command(OUTPUT "${generated}/app/ExportLutFormats.inc"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}/app"
    COMMAND "${LUMORA_PYTHON}" -B "${script}" "${PROJECT_SOURCE_DIR}/resources/Python"
            "${generated}/app/ExportLutFormats.inc"
    DEPENDS "${script}" ${sources}
    COMMENT "Making the LUT export formats table"
    VERBATIM)
  target_sources(${target} PRIVATE "${generated}/app/ExportLutFormats.inc")
  target_include_directories(${target} PRIVATE "${generated}")
endfunction()
