# The include check (check_includes.cmake) over a small tree of its own: the folder "high" links
# "low", so a file of "low" must not reach a header of "high", however its include is written.
# Each case writes one file of "low" and must fail the check with the fault named; the files that
# keep to the map must pass. Run as
#   cmake -DCHECKER=<check_includes.cmake> -DWORK_DIR=<scratch folder> -DCXX=<compiler>
#         -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

set(src ${WORK_DIR}/src)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/include_map.txt "low|\nhigh|low\n")
file(WRITE ${src}/low/low.h "#pragma once\n#include <vector>\n")
file(WRITE ${src}/high/high.h "#pragma once\n#include \"low/low.h\"\n")
file(WRITE ${src}/high/high.cc "#include \"high/high.h\"\n#include \"low.h\"\n#include <low/low.h>\n")
file(WRITE ${src}/low/part.inc "#include \"high/high.h\"\n")
file(WRITE ${src}/low/part.hpp "#pragma once\n#include \"high/high.h\"\n")

# check(FILES... EXPECT fault|""): runs the check over the files of the tree.
set(failures "")
function(check)
  cmake_parse_arguments(ARG "" "EXPECT" "FILES" ${ARGN})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DINCLUDE_MAP=${WORK_DIR}/include_map.txt
            -DCXX=${CXX} "-DFILES=${ARG_FILES}" -P ${CHECKER}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out
    RESULT_VARIABLE result)
  string(REPLACE ";" " " files "${ARG_FILES}")
  if("${ARG_EXPECT}" STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${files} should pass:\n${out}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${files} should fail with \"${ARG_EXPECT}\", but passed")
  else()
    string(FIND "${out}" "${ARG_EXPECT}" at)
    if(at EQUAL -1)
      list(APPEND failures "${files} should fail with \"${ARG_EXPECT}\":\n${out}")
    endif()
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# A file of "low" that reaches "high" in one way: name, then text.
set(cases
  angle_brackets "#include <high/high.h>\n"
  line_continuation "#include \\\n  \"high/high.h\"\n"
  comment_before "/* first */ #include \"high/high.h\"\n"
  macro "#define HEADER \"high/high.h\"\n#include HEADER\n"
  inc_file "#include \"low/part.inc\"\n"
  hpp_file "#include \"part.hpp\"\n"
  relative_path "#include \"../high/high.h\"\n")
while(cases)
  list(POP_FRONT cases name text)
  file(WRITE ${src}/low/${name}.cc "${text}")
  check(FILES low/${name}.cc EXPECT "low/${name}.cc reaches high/high.h")
endwhile()

check(FILES high/high.cc low/low.h high/high.h EXPECT "")
# A file that is no source of its own is checked too, also after others.
check(FILES low/macro.cc low/low.h low/part.inc EXPECT "low/part.inc reaches high/high.h")
check(FILES other/x.cc EXPECT "other/x.cc is in no library of its own folder")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "The include check fails every way of reaching a header it must not")
