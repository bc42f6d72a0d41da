# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCC=... -DCXX=... -DMODES=... -P configure_contract.cmake
#
# A configuration of the project whose CMAKE_CXX_FLAGS hold a mode that breaks the IEEE
# evaluation must stop with the contract's reason, for each of MODES.  It stops before
# looking for any package, so each try takes well under a second.
foreach(v SOURCE_DIR WORK_DIR CC CXX MODES)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "configure_contract.cmake needs -D${v}=...")
  endif()
endforeach()

set(failures 0)
foreach(mode IN LISTS MODES)
  file(REMOVE_RECURSE ${WORK_DIR})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}
                          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
                          "-DCMAKE_CXX_FLAGS=${mode}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  string(REGEX REPLACE "\n +" " " joined "${text}")
  string(REGEX MATCH "orvadel must [^\n]*" reason "${joined}")
  if(rc EQUAL 0 OR NOT reason)
    message(SEND_ERROR "CMAKE_CXX_FLAGS=${mode}: exit ${rc}, no reason of the contract:\n${text}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "CMAKE_CXX_FLAGS=${mode}: ${reason}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} configurations went on in a mode that breaks the contract")
endif()
