# Runs one program with --help in an empty folder: it must print its usage on standard output,
# end with status 0 and leave the folder as it was (no output folder named "--help").
# cmake -DPROGRAM=<path> -DFOLDER=<scratch folder> -P HelpAnswer.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
execute_process(COMMAND "${PROGRAM}" --help
  WORKING_DIRECTORY "${FOLDER}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(GLOB left "${FOLDER}/*" "${FOLDER}/.*")
file(REMOVE_RECURSE "${FOLDER}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} --help ended with ${status}\n${out}${err}")
endif()
if(NOT out MATCHES "usage")
  message(FATAL_ERROR "${PROGRAM} --help printed no usage on standard output:\n${out}${err}")
endif()
if(left)
  message(FATAL_ERROR "${PROGRAM} --help left files behind: ${left}")
endif()
