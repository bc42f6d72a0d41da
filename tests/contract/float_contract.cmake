# cmake -DCXX=... -DFLAGS=... -DINCLUDES=... -DUNITS=... -DMODES=... -P float_contract.cmake
#
# The compiler modes that break the IEEE evaluation, each required to stop a compilation
# with src/float_contract.hpp's reason.  Every unit (a header taken in with -include, or
# a source) must compile in the build's own mode (FLAGS), so that the failures below are
# the contract's and not those of a broken command line; then each must fail under the
# first mode with the contract's message (it includes the contract), and the first unit
# under every mode (each check of the contract holds).  Syntax only: nothing is built.
foreach(v CXX UNITS MODES)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "float_contract.cmake needs -D${v}=...")
  endif()
endforeach()

set(base -std=c++17 -Wfatal-errors -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND base -I${dir})
endforeach()

# The command that compiles unit with the extra flags given after it.
function(compile_unit unit out_rc out_text)
  if(unit MATCHES "\\.hpp$")
    set(what -include ${unit} -x c++ /dev/null)
  else()
    set(what ${unit})
  endif()
  execute_process(COMMAND ${CXX} ${base} ${FLAGS} ${ARGN} ${what}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

set(failures 0)
list(GET UNITS 0 first_unit)
list(GET MODES 0 first_mode)
foreach(unit IN LISTS UNITS)
  compile_unit(${unit} rc text)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${unit} does not compile in the build's mode (${FLAGS}):\n${text}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  set(modes ${first_mode})
  if(unit STREQUAL first_unit)
    set(modes ${MODES})
  endif()
  foreach(mode IN LISTS modes)
    separate_arguments(mode_flags UNIX_COMMAND "${mode}")
    compile_unit(${unit} rc text ${mode_flags})
    string(REGEX MATCH "orvadel must [^\"\n]*" reason "${text}")
    if(rc EQUAL 0 OR NOT reason)
      message(SEND_ERROR "${unit} with ${mode}: exit ${rc}, no reason of the contract:\n${text}")
      math(EXPR failures "${failures} + 1")
    else()
      message(STATUS "${unit} with ${mode}: ${reason}")
    endif()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} compilations broke the floating-point contract unnoticed")
endif()
