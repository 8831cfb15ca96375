# The look-consistency program: renders looks on every path of the program
# over one frame and prints how far each is from the look itself. A program
# of the tests (never installed); it lives beside test_app, whose helper
# folder (built-in looks) and Python LUT writers it uses. Included from the
# application's test folder.
if(NOT TARGET lumora_look_fidelity)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OpenColorIO REQUIRED IMPORTED_TARGET OpenColorIO)
  file(GLOB lumora_look_fidelity_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
  add_executable(lumora_look_fidelity ${lumora_look_fidelity_sources})
  target_compile_options(lumora_look_fidelity PRIVATE ${LUMORA_WARNINGS})
  lumora_test_build(lumora_look_fidelity)
  # It renders the reference picture with the colour core's own LUT set.
  lumora_use_private_headers(lumora_look_fidelity colorcore)
  # Its breaks inside the product's lattices wrap the two sampling calls
  # (LatticeBreak).
  target_link_options(lumora_look_fidelity PRIVATE
                      "LINKER:--wrap=_ZN15CameraImageCore15CameraImageCore10get3DLut16EiiPtii"
                      "LINKER:--wrap=_ZN3LMR9LookModel11exportLut3dEPdibi")
  # The private X server it renders on is the GUI tests' (shared support).
  target_link_libraries(lumora_look_fidelity PRIVATE lumora_app lumora_platform_gui lumora_testsupport_gui
                        PkgConfig::OpenColorIO)
  target_compile_definitions(lumora_look_fidelity PRIVATE LUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             LUMORA_LOOK_FIDELITY_DIR="${CMAKE_CURRENT_LIST_DIR}")
endif()
