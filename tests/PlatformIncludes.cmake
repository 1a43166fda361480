# The platform is the floor the claim code stands on: none of its files may include a header
# from another folder of src/ (a name the platform needs lives in the platform). Run as
#   cmake -DSOURCE_DIR=<repository> -P tests/PlatformIncludes.cmake
# Both forms of include are read: a quoted one is looked up beside the file first, one in angle
# brackets only on the include path, where src/ stands beside the system's and Qt's folders, so
# <claim_build/...> reaches into src/ as surely as "claim_build/..." does.
file(GLOB platform_files ${SOURCE_DIR}/src/platform/*.h ${SOURCE_DIR}/src/platform/*.cpp)
if(NOT platform_files)
    message(FATAL_ERROR "no platform sources under ${SOURCE_DIR}/src/platform")
endif()
set(reaching "")
foreach(path ${platform_files})
    file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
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
