# cmake -DINPUT=FILE -DOUTPUT=FILE.gz -P GzipFile.cmake: compresses as Debian wants documentation
# compressed (gzip -9n: no name or time in the header, the same bytes at every build).
execute_process(COMMAND gzip -9nc INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip ${INPUT}: ${result}")
endif()
