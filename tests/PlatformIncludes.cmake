# The platform is the floor the claim code stands on: none of its files may include a header
# from another folder of src/ (a name the platform needs lives in the platform). Run as
#   cmake -DSOURCE_DIR=<repository> [-DSELF_CHECK=ON] -P tests/PlatformIncludes.cmake
# Both forms of include are read: a quoted one is looked up beside the file first, one in angle
# brackets only on the include path, where src/ stands beside the system's and Qt's folders, so
# <claim_build/...> reaches into src/ as surely as "claim_build/..." does. An include of a name
# this check cannot read (a macro) is refused too.
# With SELF_CHECK the check is first run on a scratch tree whose src/platform reaches into other
# folders of src/ in every form: it must fail naming each such include and none of the platform's
# own or the system's, or this check would pass the real tree unseen.
if(SELF_CHECK)
    execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE made)
    if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${scratch}")
        message(FATAL_ERROR "self-check: no scratch folder could be made")
    endif()
    foreach(folder platform claim_build claim_output wizard startup)
        file(WRITE ${scratch}/src/${folder}/Own.h "#pragma once\n")
    endforeach()
    # Each include the check must refuse, and each it must let pass, as written in the file.
    set(refused
        "<claim_build/Something.h>" "\"../wizard/x.h\"" "<wizard/x.h>" "\"claim_output/Y.h\""
        "\"Absent.h\"" "<../wizard/x.h>" "<startup/Own.h>" "\"../platform/../wizard/x.h\"")
    set(passed "\"Own.h\"" "\"platform/Own.h\"" "<platform/Own.h>" "<QString>" "<sys/stat.h>"
        "<functional>")
    set(text "#pragma once\n")
    foreach(include IN LISTS refused passed)
        string(APPEND text "#include ${include}\n")
    endforeach()
    string(APPEND text "  #  include <claim_output/Spaced.h>\n#define PLANTED_HEADER <wizard/x.h>\n"
        "#include PLANTED_HEADER\n")
    file(WRITE ${scratch}/src/platform/Planted.h "${text}")
    file(WRITE ${scratch}/src/platform/Planted.cpp "#include \"Planted.h\"\n#include <startup/Own.h>\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${scratch} -P ${CMAKE_CURRENT_LIST_FILE}
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
    file(REMOVE_RECURSE ${scratch})
    # Each include is named as "<file>: <include>"; a name found only where it is meant.
    set(misses "")
    if(result EQUAL 0)
        list(APPEND misses "the planted tree passed")
    endif()
    set(named "")
    foreach(include IN LISTS refused)
        list(APPEND named "Planted.h: ${include}")
    endforeach()
    list(APPEND named "Planted.cpp: <startup/Own.h>" "Planted.h: <claim_output/Spaced.h>"
        "Planted.h: an include this check cannot read: #include PLANTED_HEADER")
    foreach(expected IN LISTS named)
        string(FIND "${out}" "${expected}" at)
        if(at EQUAL -1)
            list(APPEND misses "not named: ${expected}")
        endif()
    endforeach()
    set(unnamed "Planted.cpp: \"Planted.h\"")
    foreach(include IN LISTS passed)
        list(APPEND unnamed "Planted.h: ${include}")
    endforeach()
    foreach(kept IN LISTS unnamed)
        string(FIND "${out}" "${kept}" at)
        if(NOT at EQUAL -1)
            list(APPEND misses "named, though the platform's own or the system's: ${kept}")
        endif()
    endforeach()
    if(misses)
        list(JOIN misses "\n  " text)
        message(FATAL_ERROR "self-check: this check is untrue on a planted tree:\n  ${text}\n"
            "its output (${result}):\n${out}")
    endif()
    message(STATUS "self-check: a planted tree fails naming each include into another folder of src/")
endif()

file(GLOB platform_files ${SOURCE_DIR}/src/platform/*.h ${SOURCE_DIR}/src/platform/*.cpp)
if(NOT platform_files)
    message(FATAL_ERROR "no platform sources under ${SOURCE_DIR}/src/platform")
endif()
set(reaching "")
foreach(path ${platform_files})
    file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
            set(header "${CMAKE_MATCH_1}")
            if(header MATCHES "/")
                # Only the platform's own folder may be named.
                if(NOT header MATCHES "^platform/[^/]+$")
                    list(APPEND reaching "${path}: \"${header}\"")
                endif()
            elseif(NOT EXISTS ${SOURCE_DIR}/src/platform/${header})
                list(APPEND reaching "${path}: \"${header}\"")
            endif()
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
            set(header "${CMAKE_MATCH_1}")
            # A system or Qt header names nothing under src/; one that does is judged as a quoted
            # one naming a folder would be.
            string(REGEX REPLACE "/.*$" "" first "${header}")
            if(header MATCHES "(^|/)\\.\\.(/|$)" OR
               (EXISTS ${SOURCE_DIR}/src/${first} AND NOT header MATCHES "^platform/[^/]+$"))
                list(APPEND reaching "${path}: <${header}>")
            endif()
        else()
            list(APPEND reaching "${path}: an include this check cannot read: ${line}")
        endif()
    endforeach()
endforeach()
if(reaching)
    list(JOIN reaching "\n  " text)
    message(FATAL_ERROR "the platform includes from outside src/platform:\n  ${text}")
endif()
