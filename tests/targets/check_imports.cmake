# Fails when the Windows program or library FILE needs a DLL that is not part of Windows.
# cmake -DFILE=file -DOBJDUMP=objdump -P check_imports.cmake

execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(TOLOWER "${listing}" listing)
string(REGEX MATCHALL "dll name: [^\n]+" imports "${listing}")
if(NOT imports)
  message(FATAL_ERROR "no import table in ${FILE}")
endif()
list(FILTER imports EXCLUDE REGEX ": (advapi32|kernel32|msvcrt|shell32|winmm)\\.dll$")
if(imports)
  message(FATAL_ERROR "${FILE} imports ${imports}")
endif()
