# Builds the layer probes: each that includes a header of its own floor or a
# lower one must build; each that includes a header of a higher floor, or of
# a sibling screen folder, must fail on exactly that include. Two runs of the
# build tool in all, as each run first brings the probes' libraries up to date.
# -DBUILD_DIR=<build folder> -DPROBES=<kind|target|library|header,...>
string(REPLACE "," ";" probes "${PROBES}")
set(allowed_targets)
set(forbidden_targets)
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" parts "${probe}")
  list(GET parts 0 kind)
  list(GET parts 1 target)
  list(APPEND ${kind}_targets "${target}")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target ${allowed_targets}
  RESULT_VARIABLE allowed_rc OUTPUT_VARIABLE allowed_out ERROR_VARIABLE allowed_err)
if(NOT allowed_rc EQUAL 0)
  message(FATAL_ERROR "a library cannot include a header it may:\n${allowed_out}${allowed_err}")
endif()
# Keep going past the first failure: every forbidden probe must fail.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target ${forbidden_targets} -- -k 0
  RESULT_VARIABLE forbidden_rc OUTPUT_VARIABLE forbidden_out ERROR_VARIABLE forbidden_err)
set(out "${forbidden_out}${forbidden_err}")

set(failures "")
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" parts "${probe}")
  list(GET parts 0 kind)
  list(GET parts 1 target)
  list(GET parts 2 library)
  list(GET parts 3 header)
  if(kind STREQUAL "allowed")
    message("ok: ${library} includes ${header}")
    continue()
  endif()
  string(REGEX REPLACE "^layer_probe_" "" source "${target}")
  string(REPLACE "." "\\." header_re "${header}")
  if(NOT out MATCHES "FAILED: [^\n]*${target}[./]")
    string(APPEND failures "${library} includes ${header}, a floor it must not reach\n")
  elseif(NOT out MATCHES "${source}\\.cpp[^\n]*${header_re}[^\n]*(No such file|not found)")
    string(APPEND failures "${library}'s probe of ${header} failed for another reason\n")
  else()
    message("ok: ${library} cannot include ${header}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}\n${out}")
endif()
