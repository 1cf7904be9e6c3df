# Asks the build graph what writes the data set (ninja -t query) and fails
# unless each of INPUTS (files parted by "|") is among its inputs: a package
# update that changes one of them must build the data set again.
#   cmake -DNINJA=... -DBUILD_DIR=... -DINPUTS=... -P DataInputsQuery.cmake
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t query tools/data.stamp
                OUTPUT_VARIABLE graph ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja -t query failed: ${error}")
endif()
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(input IN LISTS inputs)
  string(FIND "${graph}" "${input}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the data set does not depend on ${input}:\n${graph}")
  endif()
  message(STATUS "depends on ${input}")
endforeach()
