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

# kelvane_compile_in_batches(<target> <size>): compiles the target's C++ sources <size> at a
# time, in the order they are listed, each batch one generated file that includes its sources. CMake's
# own unity build names the sources by absolute path, so a second checkout of the tree could
# reuse nothing of the first one's compiler cache; these batches name them relative to the
# batch file instead. The batches are made once the directory's CMakeLists.txt has run, so
# that sources marked SKIP_UNITY_BUILD_INCLUSION after the target was added stay on their own.
function(kelvane_compile_in_batches target size)
    # A deferred call's arguments are expanded when it runs: the name is put in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _kelvane_make_batches [[${target}]] [[${size}]])")
endfunction()

function(_kelvane_make_batches target size)
    get_target_property(sources ${target} SOURCES)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batch_dir "${binary_dir}/${target}_batches")
    set(kept "")
    set(batch "")
    set(batch_count 0)
    foreach(source IN LISTS sources)
        get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
        if(NOT source MATCHES "\\.cpp$" OR skip)
            list(APPEND kept "${source}")
            continue()
        endif()
        list(APPEND batch "${source}")
        list(LENGTH batch batch_size)
        if(batch_size EQUAL size)
            _kelvane_write_batch(batch_file "${batch_dir}" ${batch_count} ${batch})
            list(APPEND kept "${batch_file}")
            math(EXPR batch_count "${batch_count} + 1")
            set(batch "")
        endif()
    endforeach()
    if(batch)
        _kelvane_write_batch(batch_file "${batch_dir}" ${batch_count} ${batch})
        list(APPEND kept "${batch_file}")
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

function(_kelvane_write_batch out_var batch_dir number)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(content "/* Generated: one batch of this target's sources. */\n")
    foreach(source IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
        file(RELATIVE_PATH relative "${batch_dir}" "${source}")
        string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(batch_file "${batch_dir}/batch_${number}.cpp")
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${content}" @ONLY)
    set(${out_var} "${batch_file}" PARENT_SCOPE)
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
    # Compiled eight sources at a time, a library builds in about half the processor time:
    # the Qt and standard headers are parsed once per batch. Names that a source keeps to
    # itself (an unnamed namespace, static) must therefore differ from those of the other
    # sources of the target; a source that cannot have it so is compiled on its own, marked
    # beside the target with the source property SKIP_UNITY_BUILD_INCLUSION.
    if(KELVANE_UNITY_BUILD)
        kelvane_compile_in_batches(${target} 8)
        # A source's private class may hold a type of its unnamed namespace; included into a
        # batch, the source looks like a header to GCC, which then warns about it.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${KELVANE_GENERATED_INCLUDE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
    generate_export_header(${target}
        EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
        EXPORT_FILE_NAME "${KELVANE_GENERATED_INCLUDE_DIR}/${ARG_EXPORT_HEADER}")
    install(TARGETS ${target} LIBRARY DESTINATION lib)
endfunction()

# kelvane_add_bundle(<target> METADATA <file.json> SOURCES ... [LIBS ...] [FIXTURE])
# A bundle: a Qt plugin module in the installation's bundle folder, named after the
# symbolic name of its JSON metadata. The metadata is required and must be valid JSON with
# a symbolic name, because the platform reads it before it loads any code. A FIXTURE is a
# test bundle: it goes to lib/kelvane/fixtures of the build tree and is never installed.
function(kelvane_add_bundle target)
    cmake_parse_arguments(ARG "FIXTURE" "METADATA" "SOURCES;LIBS" ${ARGN})
    set(metadata "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_METADATA}")
    if(NOT ARG_METADATA OR NOT EXISTS "${metadata}")
        message(FATAL_ERROR "kelvane_add_bundle(${target}): missing JSON metadata '${ARG_METADATA}'")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${metadata}")
    file(READ "${metadata}" metadata_text)
    string(JSON symbolic_name ERROR_VARIABLE json_error GET "${metadata_text}" symbolicName)
    if(json_error OR NOT symbolic_name)
        message(FATAL_ERROR "kelvane_add_bundle(${target}): '${ARG_METADATA}' is not JSON "
                            "with a symbolicName: ${json_error}")
    endif()

    # Fixtures sit at the same depth as the real bundles, so that the same relative library
    # path serves both, and so do copies that tests make beside them.
    if(ARG_FIXTURE)
        set(output_directory "${PROJECT_BINARY_DIR}/lib/kelvane/fixtures")
    else()
        set(output_directory "${KELVANE_BUNDLE_OUTPUT_DIRECTORY}")
    endif()

    qt_add_plugin(${target} SHARED)
    # Qt 6.4's qt_add_plugin drops sources handed to it directly.
    target_sources(${target} PRIVATE ${ARG_SOURCES} ${ARG_METADATA})
    kelvane_apply_options(${target})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${KELVANE_GENERATED_INCLUDE_DIR}")
    target_link_libraries(${target} PRIVATE KelvanePlatform ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "${symbolic_name}"
        LIBRARY_OUTPUT_DIRECTORY "${output_directory}"
        PREFIX ""
        INSTALL_RPATH "$ORIGIN/../..")
    if(NOT ARG_FIXTURE)
        install(TARGETS ${target} LIBRARY DESTINATION lib/kelvane/bundles)
        set_property(GLOBAL APPEND PROPERTY KELVANE_PROGRAM_BUNDLES ${target})
    endif()
endfunction()

# kelvane_add_test(<target> SOURCES ... LIBS ...)
# One GoogleTest executable per component; every suite of its tests becomes one CTest test.
function(kelvane_add_test target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT KELVANE_BUILD_TESTS)
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    kelvane_apply_options(${target})
    # The code under test is optimised in its libraries; the tests' own code is mostly
    # GoogleTest's and GoogleMock's templates, which cost a quarter more to compile
    # optimised and run no faster for it. Compiled sixteen files at a time, those templates
    # and the Qt headers are instantiated and parsed once per batch instead of once per
    # file: a test executable builds in less than a third of the processor time. Helpers in
    # an anonymous namespace therefore need names of their own within one executable.
    target_compile_options(${target} PRIVATE -O0)
    kelvane_compile_in_batches(${target} 16)
    target_link_libraries(${target} PRIVATE kelvane_test_main ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
    # One CTest test per GoogleTest suite (see KelvaneTestSuites.cmake); run one test of a suite
    # with the executable's --gtest_filter.
    set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
                -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "CTEST_FILE=${ctest_file}"
                -P "${PROJECT_SOURCE_DIR}/cmake/KelvaneTestSuites.cmake"
        VERBATIM)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    file(CONFIGURE OUTPUT "${include_file}" CONTENT "if(EXISTS [==[${ctest_file}]==])
    include([==[${ctest_file}]==])
else()
    add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# kelvane_add_benchmark(<target> [TESTED] SOURCES ... LIBS ...): built with the benchmarks,
# never run by CTest itself. A TESTED tool is run by a test, and so is built with the tests too.
function(kelvane_add_benchmark target)
    cmake_parse_arguments(ARG "TESTED" "" "SOURCES;LIBS" ${ARGN})
    if(NOT KELVANE_BUILD_BENCHMARKS AND NOT (ARG_TESTED AND KELVANE_BUILD_TESTS))
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    kelvane_apply_options(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()
