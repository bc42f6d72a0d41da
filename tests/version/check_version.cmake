# The tool's --version (TOOL) and the Python package's __version__ (PYTHON importing the
# package at PACKAGE, which loads LIBRARY) must both be VERSION.  Either may be left out
# when the build has no tool or no usable interpreter, not both.
if(NOT TOOL AND NOT PYTHON)
  message(FATAL_ERROR "neither the tool nor the Python package to check")
endif()

function(expect_line what expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  if(NOT out STREQUAL "${expected}\n")
    message(FATAL_ERROR "${what} printed '${out}', expected '${expected}'")
  endif()
  message(STATUS "${what}: ${expected}")
endfunction()

if(TOOL)
  expect_line("orvadel --version" "orvadel ${VERSION}" ${TOOL} --version)
endif()
if(PYTHON)
  set(ENV{PYTHONPATH} "${PACKAGE}")
  set(ENV{ORVADEL_LIBRARY} "${LIBRARY}")
  set(ENV{PYTHONDONTWRITEBYTECODE} 1)
  expect_line("orvadel.__version__" "${VERSION}"
              ${PYTHON} -c "print(__import__('orvadel').__version__)")
endif()
