# One helper per kind of target. Sources are always listed explicitly.
include(GenerateExportHeader)

set(KELVANE_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/include")

# Compile options shared by every target of the project.
function(kelvane_apply_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wnon-virtual-dtor -Woverloaded-virtual)
    if(KELVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                 QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# kelvane_add_library(<target> EXPORT_HEADER <path under include/> EXPORT_MACRO <MACRO>
#                     SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library whose headers are included as <component/path/file.h> from the
# source root, with a generated export header.
function(kelvane_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_HEADER;EXPORT_MACRO" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "kelvane_add_library(${target}): no SOURCES")
    endif()
    add_library(${target} SHARED ${ARG_SOURCES})
    kelvane_apply_options(${target})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${KELVANE_GENERATED_INCLUDE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    generate_export_header(${target}
        EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
        EXPORT_FILE_NAME "${KELVANE_GENERATED_INCLUDE_DIR}/${ARG_EXPORT_HEADER}")
endfunction()

# kelvane_add_bundle(<target> METADATA <file.json> SOURCES ... [LIBS ...])
# A bundle: a Qt plugin module in the installation's bundle folder. Its JSON metadata
# is required, because the platform reads it before it loads any code.
function(kelvane_add_bundle target)
    cmake_parse_arguments(ARG "" "METADATA" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_METADATA OR NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_METADATA}")
        message(FATAL_ERROR "kelvane_add_bundle(${target}): missing JSON metadata '${ARG_METADATA}'")
    endif()
    qt_add_plugin(${target} SHARED)
    # Qt 6.4's qt_add_plugin drops sources handed to it directly.
    target_sources(${target} PRIVATE ${ARG_SOURCES} ${ARG_METADATA})
    kelvane_apply_options(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${KELVANE_BUNDLE_OUTPUT_DIRECTORY}"
        PREFIX ""
        BUILD_RPATH "$ORIGIN/../.."
        INSTALL_RPATH "$ORIGIN/../..")
endfunction()

# kelvane_add_test(<target> SOURCES ... LIBS ...)
# One GoogleTest executable per component; every TEST becomes one CTest entry.
function(kelvane_add_test target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT KELVANE_BUILD_TESTS)
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    kelvane_apply_options(${target})
    target_link_libraries(${target} PRIVATE kelvane_test_main ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kelvane_add_benchmark(<target> SOURCES ... LIBS ...): built with the project, never run by CTest.
function(kelvane_add_benchmark target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT KELVANE_BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    kelvane_apply_options(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()
