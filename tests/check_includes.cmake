# Holds every source under src/ to the include map that the configure step writes: each folder of
# sources is one library, a file may reach headers of its own folder and of the folders whose
# libraries its library links, and no two folders may reach each other. What a file reaches is
# what the compiler reads for it: the preprocessor lists every header of the file (-MM, all of
# them at once), however the include is written (angle brackets, a macro, a line continuation,
# through a .inc or .hpp file). Run as
#   cmake -DSOURCE_DIR=<repository>/src -DINCLUDE_MAP=<build>/include_map.txt -DCXX=<compiler>
#         -P check_includes.cmake
# With -DFILES=<paths relative to SOURCE_DIR> only those files are checked (check_includes_test).
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${INCLUDE_MAP} rows)
set(folders "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "\\|.*" "" folder "${row}")
  string(REGEX REPLACE "^[^|]*\\|" "" allowed "${row}")
  set(allowed_${folder} ${allowed})
  list(APPEND folders ${folder})
endforeach()

set(faults "")
foreach(folder IN LISTS folders)
  foreach(below IN LISTS allowed_${folder})
    if(folder STRLESS below AND folder IN_LIST allowed_${below})
      list(APPEND faults "${folder} and ${below} link each other")
    endif()
  endforeach()
endforeach()

if(NOT DEFINED FILES)
  file(GLOB_RECURSE FILES RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cc
       ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.inc)
endif()
# Each file gets an -x c++ of its own: the driver takes a ".inc" for a linker input, and with one
# -x before them all GCC 12 still did so for a ".inc" after a ".cc" and a ".h".
set(inputs "")
foreach(source IN LISTS FILES)
  get_filename_component(folder ${source} DIRECTORY)
  if(folder IN_LIST folders)
    list(APPEND inputs -x c++ ${SOURCE_DIR}/${source})
  else()
    list(APPEND faults "${source} is in no library of its own folder")
  endif()
endforeach()

# One make rule per file, "<object>: <file> <header> <header> ...", continued over lines. -MG
# lists a header the search paths do not hold (a third-party one) by its name instead of failing;
# -MM leaves out the system headers.
if(inputs)
  execute_process(
    COMMAND ${CXX} -std=c++20 -w -MM -MG -I${SOURCE_DIR} ${inputs}
    OUTPUT_VARIABLE rules
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the preprocessor failed on the sources:\n${errors}")
  endif()
  string(REPLACE "\\\n" " " rules "${rules}")
  string(REPLACE "\n" ";" rules "${rules}")
  foreach(rule IN LISTS rules)
    string(REGEX REPLACE "^[^:]*:" "" rule "${rule}")
    separate_arguments(paths UNIX_COMMAND "${rule}")
    if(NOT paths)
      continue()
    endif()
    list(POP_FRONT paths source)
    file(RELATIVE_PATH source ${SOURCE_DIR} ${source})
    get_filename_component(folder ${source} DIRECTORY)
    foreach(path IN LISTS paths)
      cmake_path(NORMAL_PATH path)
      cmake_path(IS_PREFIX SOURCE_DIR ${path} NORMALIZE ours)
      if(NOT ours)
        continue()
      endif()
      file(RELATIVE_PATH header ${SOURCE_DIR} ${path})
      get_filename_component(to ${header} DIRECTORY)
      if(NOT to STREQUAL folder AND NOT to IN_LIST allowed_${folder})
        list(APPEND faults "${source} reaches ${header}, but ${folder}'s library does not link ${to}'s")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH FILES count)
message(STATUS "The ${count} files reach only headers of the libraries their folders link")
