# Helpers that give every library, program and test of the project the same
# include root, warnings and sanitizer flags.

set(QELT_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# GCC 12 warns of overlapping copies in std::string's operator+ once it
# inlines it in an optimised build (GCC bug 105329): every "text" + string
# would warn, none of them real.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND QELT_WARNINGS -Wno-restrict)
endif()
if(QELT_WERROR)
    list(APPEND QELT_WARNINGS -Werror)
endif()

if(QELT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# qelt_require_targets(USER DEPENDENCY ...)
# Every dependency of ours must be a target already defined: the order of the
# folders is the order of the layers, and a library that is missing or listed
# too late stops the configuration instead of silently taking its users out of
# the build. Only the system's own libraries (dl) are plain names.
function(qelt_require_targets user)
    foreach(dependency ${ARGN})
        if(NOT TARGET ${dependency} AND NOT dependency IN_LIST CMAKE_DL_LIBS)
            message(FATAL_ERROR "${user} depends on ${dependency}, which is not defined before it: "
                                "a folder is missing or listed after its users")
        endif()
    endforeach()
endfunction()

# qelt_library(NAME [SHARED|STATIC] SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
# Includes are written from the repository root: "platform/cad/db/dbmain.h".
function(qelt_library name)
    cmake_parse_arguments(ARG "SHARED;STATIC;INTERFACE" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    qelt_require_targets(${name} ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    if(ARG_INTERFACE)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
        return()
    endif()
    set(kind SHARED)
    if(ARG_STATIC)
        set(kind STATIC)
    endif()
    add_library(${name} ${kind} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QELT_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# qelt_program(NAME SOURCES ... [DEPENDS ...])
function(qelt_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    qelt_require_targets(${name} ${ARG_DEPENDS})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QELT_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
endfunction()

# qelt_plugin(NAME OUTPUT file.arx SOURCES ... [DEPENDS ...])
# A plug-in is a shared object named with the host's application extension.
# Its folder (the top folder of the tree it is defined in, such as stamp/)
# sees the host only through the facade in host/: the module does not build
# while a source or header there includes anything else of the platform
# (cmake/CheckPluginIncludes.cmake). Test modules under tests/ exercise the
# host's own layers from below the facade and are not checked.
function(qelt_plugin name)
    cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;DEPENDS" ${ARGN})
    qelt_require_targets(${name} ${ARG_DEPENDS})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QELT_WARNINGS} -fvisibility=hidden)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    get_filename_component(base ${ARG_OUTPUT} NAME_WE)
    get_filename_component(ext ${ARG_OUTPUT} EXT)
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${base} SUFFIX ${ext})

    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" folder "${folder}")
    if(folder STREQUAL "tests")
        return()
    endif()
    file(GLOB_RECURSE boundary_files CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.boundary-checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder} -DSTAMP=${stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckPluginIncludes.cmake
        DEPENDS ${boundary_files} ${PROJECT_SOURCE_DIR}/cmake/CheckPluginIncludes.cmake
        COMMENT "Checking that ${folder}/ includes only the host's facade"
        VERBATIM)
    add_custom_target(${name}_boundary DEPENDS ${stamp})
    add_dependencies(${name} ${name}_boundary)
endfunction()

# qelt_test(NAME SOURCES ... [DEPENDS ...])
# Each test case runs in a process of its own, and the whole program runs
# once more as one process ("NAME.whole"), the way gtest is usually run, so a
# test that passes only alone or only after another shows. Every test gets a
# fresh CADHOST_HOME either way (tests/support/TestMain.cpp).
function(qelt_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    qelt_require_targets(${name} ${ARG_DEPENDS})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QELT_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} test_support)
    # Test names carry their program's name ("test_win_profile.Profile.Quotes"),
    # so `ctest -R test_win` picks a library's tests. A parameterised case is
    # named by its table's own name for it ("Cases/BadTemplates.Fail/NoEnd"),
    # never by a dump of its bytes.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." NO_PRETTY_VALUES)
    add_test(NAME ${name}.whole COMMAND ${name})
endfunction()

# qelt_bench(NAME SOURCES ... [DEPENDS ...])
function(qelt_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    qelt_require_targets(${name} ${ARG_DEPENDS})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QELT_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
    set_property(GLOBAL APPEND PROPERTY QELT_BENCHMARKS ${name})
endfunction()

# qelt_subdirectories(a b c ...): adds each listed folder that has a
# CMakeLists.txt, so a library folder joins the build by existing.
macro(qelt_subdirectories)
    foreach(dir ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endmacro()
