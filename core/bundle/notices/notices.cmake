# The notices of the components this build ships, taken from the Debian packages' copyright
# files when the build is configured, as resources under :/kelvane/core/notices: one text per
# notice key and an index ("notice<TAB>key<TAB>resource" and "component<TAB>name<TAB>key"
# lines, in table order). A component whose package has no copyright file here is left out.

# name | notice key | Debian package whose copyright file holds the notice
set(KELVANE_NOTICE_COMPONENTS
    "Qt Core (LGPL-3)|qt|libqt6core6"
    "Qt GUI (LGPL-3)|qt|libqt6gui6"
    "Qt Widgets (LGPL-3)|qt|libqt6widgets6"
    "Qt SVG (LGPL-3)|qt-svg|libqt6svg6"
    "PCRE2 (regular expressions in Qt)|pcre2|libpcre2-16-0"
    "ICU|icu|libicu72"
    "libzip|libzip|libzip4"
    "OpenSSL|openssl|libssl3"
    "libcurl|libcurl|libcurl4"
    "zlib|zlib|zlib1g"
    "libxcrypt|libxcrypt|libcrypt1"
    "Eigen|eigen|libeigen3-dev"
    "GNU C++ library|libstdc++|libstdc++6")

# kelvane_core_notices(<out_qrc_variable>)
function(kelvane_core_notices out_qrc)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/notices")
    file(MAKE_DIRECTORY "${folder}")
    set(index "")
    set(components "")
    set(files "")
    set(seen_keys "")
    foreach(row IN LISTS KELVANE_NOTICE_COMPONENTS)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 name)
        list(GET fields 1 key)
        list(GET fields 2 package)
        set(source "/usr/share/doc/${package}/copyright")
        if(NOT EXISTS "${source}")
            message(STATUS "Notices: no ${source}; '${name}' is left out of the notices")
            continue()
        endif()
        if(NOT key IN_LIST seen_keys)
            configure_file("${source}" "${folder}/${key}.txt" COPYONLY)
            string(APPEND index "notice\t${key}\t${key}\n")
            string(APPEND files "        <file alias=\"${key}.txt\">notices/${key}.txt</file>\n")
            list(APPEND seen_keys "${key}")
        endif()
        string(APPEND components "component\t${name}\t${key}\n")
    endforeach()
    file(CONFIGURE OUTPUT "${folder}/index.txt" CONTENT "${index}${components}" @ONLY)
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/corenotices.qrc" CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
    <qresource prefix=\"/kelvane/core/notices\">
        <file alias=\"index.txt\">notices/index.txt</file>
${files}    </qresource>
</RCC>
" @ONLY)
    set(${out_qrc} "${CMAKE_CURRENT_BINARY_DIR}/corenotices.qrc" PARENT_SCOPE)
endfunction()
