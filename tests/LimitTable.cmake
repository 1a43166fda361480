# The README's table of the CTest entries' times and limits is the technician's word on how long
# the test command may take: it must hold for the entries this build really has. Run as
#   cmake -DSOURCE_DIR=<repository> -DBUILD_DIR=<build folder> -DCTEST=<ctest> [-DSELF_CHECK=ON]
#       -P tests/LimitTable.cmake
# (README=<file> reads another table). Every entry has a row whose limit is the entry's TIMEOUT,
# every row has an entry, each limit is at least ten times the row's time, and the row's
# limit / time is that quotient; each failing row or entry is named with why.
# With SELF_CHECK the check is first run on a copy of the README whose table has a mistake of each
# kind planted in it: it must fail naming each, and none of the rows left as they were.
cmake_minimum_required(VERSION 3.22)
if(NOT README)
    set(README ${SOURCE_DIR}/README.md)
endif()
# Sets var to a new scratch folder; stops the check, saying for what, when none can be made.
function(scratch_folder var what)
    execute_process(COMMAND mktemp -d OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE made)
    if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${folder}")
        message(FATAL_ERROR "no scratch folder could be made for ${what}")
    endif()
    set(${var} "${folder}" PARENT_SCOPE)
endfunction()
if(SELF_CHECK)
    file(READ ${README} text)
    set(misses "")
    # Plants one mistake: the first match of pattern in the table's text replaced; a README
    # without that row stops the self-check, which would otherwise check nothing.
    function(plant what pattern replacement)
        string(REGEX REPLACE "${pattern}" "${replacement}" planted "${text}")
        if(planted STREQUAL text)
            set(misses ${misses} "could not plant ${what}: no match of '${pattern}' in ${README}"
                PARENT_SCOPE)
        endif()
        set(text "${planted}" PARENT_SCOPE)
    endfunction()
    set(row "\\| ([0-9.]+) \\| ([0-9]+) \\| ([0-9]+) \\|")
    plant("an entry without a row" "\n\\| `platform_includes` \\|[^\n]*" "")
    plant("a wrong limit" "\n\\| `limit_table` ${row}" "\n| `limit_table` | \\1 | 7777 | \\3 |")
    plant("a row without an entry" "\n\\|---\\|---\\|---\\|---\\|\n"
        "\n|---|---|---|---|\n| `no_such_entry` | 1.0 | 300 | 300 |\n")
    plant("a quotient off" "\n\\| `reference` ${row}" "\n| `reference` | \\1 | \\2 | 3 |")
    plant("a limit under ten times the time" "\n\\| `startup` ${row}"
        "\n| `startup` | 999 | \\2 | 1 |")
    plant("a row given twice" "(\n\\| `fees` \\|[^\n]*)" "\\1\\1")
    plant("a row that is not one" "\n\\| `records` ${row}" "\n| `records` | six | \\2 | \\3 |")
    if(misses)
        list(JOIN misses "\n  " text)
        message(FATAL_ERROR "self-check: ${text}")
    endif()
    scratch_folder(scratch "the self-check's table")
    file(WRITE ${scratch}/README.md "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DBUILD_DIR=${BUILD_DIR}
            -DCTEST=${CTEST} -DREADME=${scratch}/README.md -P ${CMAKE_CURRENT_LIST_FILE}
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
    file(REMOVE_RECURSE ${scratch})
    # Each mistake named with why, as a pattern of the output; the rows left alone never named.
    set(named
        "entry platform_includes \\(TIMEOUT '[0-9]+'\\): no row in the table"
        "row limit_table: the limit is 7777 s, the entry's TIMEOUT '[0-9]+'"
        "row no_such_entry: no CTest entry of that name"
        "row reference: limit / time says 3, [0-9]+ / [0-9.]+ is [0-9]+"
        "row startup: the limit [0-9]+ s is less than ten times the time 999 s"
        "row fees: given twice"
        "row '\\| `records` \\| six \\|[^']*': not "
        "entry records \\(TIMEOUT '[0-9]+'\\): no row in the table")
    if(result EQUAL 0)
        list(APPEND misses "the planted table passed")
    endif()
    foreach(pattern IN LISTS named)
        if(NOT out MATCHES "${pattern}")
            list(APPEND misses "not named: ${pattern}")
        endif()
    endforeach()
    foreach(kept app chart_history claim_build wizard lock_stress)
        if(out MATCHES "(row|entry) ${kept}[: ]")
            list(APPEND misses "named, though its row was left as it was: ${kept}")
        endif()
    endforeach()
    if(misses)
        list(JOIN misses "\n  " text)
        message(FATAL_ERROR "self-check: this check is untrue on a planted table:\n  ${text}\n"
            "its output (${result}):\n${out}")
    endif()
    message(STATUS "self-check: a planted table fails naming each of its mistakes")
endif()
# The entries are listed by a ctest run on a copy of the build's test files: one in the build
# folder itself would write its log over the log of the test command running this entry
# (Testing/Temporary/LastTest.log, the output of every entry).
scratch_folder(listing "the list of entries")
file(GLOB_RECURSE test_files RELATIVE ${BUILD_DIR} ${BUILD_DIR}/*CTestTestfile.cmake)
foreach(test_file IN LISTS test_files)
    get_filename_component(folder ${listing}/${test_file} DIRECTORY)
    file(COPY ${BUILD_DIR}/${test_file} DESTINATION ${folder})
endforeach()
execute_process(COMMAND ${CTEST} --test-dir ${listing} --show-only=json-v1
    OUTPUT_VARIABLE json ERROR_VARIABLE json_error RESULT_VARIABLE json_result)
file(REMOVE_RECURSE ${listing})
if(NOT json_result EQUAL 0 OR NOT test_files)
    message(FATAL_ERROR "ctest --show-only=json-v1 on the test files of ${BUILD_DIR} failed (${json_result}): ${json_error}")
endif()

# The entries and their limits, as CTest runs them.
set(entries "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last})
    string(JSON entry GET "${json}" tests ${i} name)
    list(APPEND entries ${entry})
    set(limit_of_${entry} "")
    string(JSON property_count ERROR_VARIABLE no_properties LENGTH "${json}" tests ${i} properties)
    if(no_properties)
        continue()
    endif()
    math(EXPR last_property "${property_count} - 1")
    foreach(j RANGE 0 ${last_property})
        string(JSON property GET "${json}" tests ${i} properties ${j} name)
        if(property STREQUAL "TIMEOUT")
            string(JSON value GET "${json}" tests ${i} properties ${j} value)
            string(REGEX REPLACE "\\.0*$" "" value "${value}")
            set(limit_of_${entry} "${value}")
        endif()
    endforeach()
endforeach()

# The table: the first one after the sentence that introduces it.
# Read line by line with CMake's list marks (a semicolon, a bracket) made plain, so that no line
# of the README runs into the next.
file(READ ${README} text)
string(REGEX REPLACE "[][;\\]" "_" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(problems "")
set(in_section FALSE)
set(in_table FALSE)
set(rows "")
foreach(line IN LISTS lines)
    if(line MATCHES "Every entry's time limit")
        set(in_section TRUE)
    elseif(in_section AND line MATCHES "^\\| entry \\|")
        set(in_table TRUE)
    elseif(in_table AND NOT line MATCHES "^\\|")
        break()
    elseif(in_table AND NOT line MATCHES "^\\|[-| ]+$")
        # | `entry` | time (s) | limit (s) | limit / time |
        if(NOT line MATCHES "^\\| `([^`]+)` \\| ([0-9]+(\\.[0-9][0-9]?)?) \\| ([0-9]+) \\| ([0-9]+) \\|$")
            list(APPEND problems "row '${line}': not '| `entry` | time (s, at most two decimals) | limit (s) | limit / time |'")
            continue()
        endif()
        set(entry ${CMAKE_MATCH_1})
        set(time ${CMAKE_MATCH_2})
        set(limit ${CMAKE_MATCH_4})
        set(ratio ${CMAKE_MATCH_5})
        if(entry IN_LIST rows)
            list(APPEND problems "row ${entry}: given twice")
        endif()
        list(APPEND rows ${entry})
        # The time in hundredths of a second, so that integer arithmetic holds it.
        string(REGEX MATCH "^[0-9]+" whole "${time}")
        string(REGEX MATCH "\\.[0-9]+$" fraction "${time}")
        string(SUBSTRING "${fraction}00" 1 2 hundredths)
        math(EXPR time100 "${whole} * 100 + ${hundredths}")
        if(NOT entry IN_LIST entries)
            list(APPEND problems "row ${entry}: no CTest entry of that name")
        elseif(NOT limit_of_${entry} STREQUAL limit)
            list(APPEND problems "row ${entry}: the limit is ${limit} s, the entry's TIMEOUT '${limit_of_${entry}}'")
        endif()
        if(time100 EQUAL 0)
            list(APPEND problems "row ${entry}: a time of 0 s")
            continue()
        endif()
        math(EXPR least "${time100} * 10")
        math(EXPR limit100 "${limit} * 100")
        if(limit100 LESS least)
            list(APPEND problems "row ${entry}: the limit ${limit} s is less than ten times the time ${time} s")
        endif()
        math(EXPR quotient "${limit100} / ${time100}")
        math(EXPR off "${ratio} - ${quotient}")
        if(off GREATER 1 OR off LESS 0)
            list(APPEND problems "row ${entry}: limit / time says ${ratio}, ${limit} / ${time} is ${quotient}")
        endif()
    endif()
endforeach()
if(NOT in_table)
    message(FATAL_ERROR "${README}: no table '| entry | ...' after \"Every entry's time limit\"")
endif()
foreach(entry IN LISTS entries)
    if(NOT entry IN_LIST rows)
        list(APPEND problems "entry ${entry} (TIMEOUT '${limit_of_${entry}}'): no row in the table")
    endif()
endforeach()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${README}: the table of limits is untrue of this build's CTest entries:\n  ${text}")
endif()
list(LENGTH rows row_count)
message(STATUS "${row_count} rows, one for each CTest entry, each limit its entry's and at least ten times its time")
