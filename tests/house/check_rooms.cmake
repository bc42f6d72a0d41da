# The rooms of the core and what each may include: a room takes from the rooms below it
# (and from the shared numerics directly in src/), never from one above.  The model's
# rooms (time, geodesy, ephemeris, tide) never reach the daily series or the engine.
#   cmake -DSOURCE_DIR=<src> -P check_rooms.cmake
# Fails naming every source and include that breaks the order.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(allowed_time time)
set(allowed_geodesy geodesy)
set(allowed_ephemeris ephemeris time)
set(allowed_tide tide ephemeris geodesy time)
set(allowed_series series tide ephemeris geodesy time)
set(allowed_loading loading time)
set(allowed_eop eop time)
set(allowed_pole pole geodesy)
set(rooms time geodesy ephemeris tide series loading eop pole)

set(faults "")
set(checked 0)
foreach(room IN LISTS rooms)
  file(GLOB sources "${SOURCE_DIR}/${room}/*.hpp" "${SOURCE_DIR}/${room}/*.cpp")
  if(NOT sources)
    list(APPEND faults "room ${room}: no sources found")
  endif()
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
      if(NOT path MATCHES "/")
        continue()  # the shared numerics and the C interface's blocks, directly in src/
      endif()
      string(REGEX REPLACE "/.*" "" target "${path}")
      if(target STREQUAL "orvadel")
        continue()  # the public headers
      endif()
      if(NOT target IN_LIST allowed_${room})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        list(APPEND faults "${name} includes \"${path}\": ${room}/ may include only ${allowed_${room}}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "include order broken:\n  ${text}")
endif()
message(STATUS "rooms: ${checked} sources in order")
