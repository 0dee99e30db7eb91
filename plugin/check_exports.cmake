# Fails unless the library LIBRARY exports exactly the two factories, undecorated.
# cmake -DLIBRARY=file -DNM=nm -DOBJDUMP=objdump -P check_exports.cmake

if(LIBRARY MATCHES "\\.dll$")
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t[^\n]*\n)*" listing "${listing}")
  string(REGEX MATCHALL "\t\\[[^\n]*" lines "${listing}")
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
endif()

list(TRANSFORM lines REPLACE "^.* " "" OUTPUT_VARIABLE names)
list(SORT names)
if(NOT names STREQUAL "CreatePlugin;zvxCreateEncoderPlugin")
  message(FATAL_ERROR "${LIBRARY} exports: ${names}")
endif()
