# Installs the build into PREFIX and runs the installed kernel on INPUT from a fresh folder: the
# mesh must come from the helper installed beside it (no mesh cache there yet).
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE installed
                OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(program vanto-kernel vanto-mesher)
  if(NOT EXISTS "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "${PREFIX}/bin/${program} is missing")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PREFIX}/bin/vanto-kernel" "${INPUT}" out WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE ran OUTPUT_VARIABLE console ERROR_VARIABLE console)
if(NOT ran EQUAL 0 OR NOT console MATCHES ":: Generating mesh.. done.")
  message(FATAL_ERROR "the installed kernel did not mesh and run (${ran}):\n${console}")
endif()
