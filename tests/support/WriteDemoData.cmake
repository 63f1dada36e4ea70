# Writes the demo data set into DIR with MKDATA (scrapvolt-mkdata): first
# into a folder beside it, then renamed, so that DIR is either whole or
# missing and a reader never sees half a set. The game runs that tests
# share (DIR.runs, tests/support/SharedRun.h) are cleared with it.
if(NOT MKDATA OR NOT DIR)
    message(FATAL_ERROR "usage: cmake -DMKDATA=PROGRAM -DDIR=FOLDER -P WriteDemoData.cmake")
endif()
file(REMOVE_RECURSE "${DIR}" "${DIR}.part" "${DIR}.runs")
execute_process(COMMAND "${MKDATA}" "${DIR}.part" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${DIR}.part")
    message(FATAL_ERROR "${MKDATA} ${DIR}.part failed: ${status}")
endif()
file(RENAME "${DIR}.part" "${DIR}")
