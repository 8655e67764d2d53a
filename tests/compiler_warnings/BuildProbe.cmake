# Configures and builds the probe project with QUILLMOOR_WERROR=${WERROR}; the build must succeed
# with it off and fail (on the warning) with it on.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${PROBE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${COMPILER} -DQUILLMOOR_SOURCE_DIR=${SOURCE_DIR} -DQUILLMOOR_WERROR=${WERROR}
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "probe did not configure:\n${out}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}"
  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT out MATCHES "unused-variable")
  message(FATAL_ERROR "the probe's warning was not reported:\n${out}")
endif()
if(WERROR AND built EQUAL 0)
  message(FATAL_ERROR "QUILLMOOR_WERROR=ON and a warning did not fail the build:\n${out}")
endif()
if(NOT WERROR AND NOT built EQUAL 0)
  message(FATAL_ERROR "QUILLMOOR_WERROR=OFF and a warning failed the build:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
