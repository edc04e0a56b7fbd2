# Run at build time (cmake -P) for each plug-in folder: every quoted include
# of the plug-in's sources and headers names either a header of the host's
# facade (host/...) or one of the plug-in's own (FOLDER/...). Anything else
# of the platform is internal to the host and stops the build, naming the
# file, the line and the header.
#   -DROOT=<source root> -DFOLDER=<plug-in folder, relative> -DSTAMP=<file>
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp)
set(errors "")
foreach(file ${files})
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        if(NOT header MATCHES "^host/" AND NOT header MATCHES "^${FOLDER}/")
            string(APPEND errors "  ${file}: #include \"${header}\"\n")
        endif()
    endforeach()
endforeach()
if(errors)
    message(FATAL_ERROR "A plug-in includes only the host's facade (host/arx.h or its groups "
                        "host/acdb.h, host/aced.h, ...) and its own headers (${FOLDER}/...); "
                        "see docs/plugins.md. These include the host's internals:\n${errors}")
endif()
file(TOUCH ${STAMP})
