# A program as Windows shows it: a GUI program (no console window beside it) with the program's
# icon among its resources. kulmo.exe is one; so is the Windows test that checks both.
function(kulmo_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/resources/kulmo.rc)
endfunction()
