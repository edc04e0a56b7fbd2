# qelt_embed_resource(TARGET FILE TYPE NUMBER)
# Compiles FILE into TARGET as the module resource TYPE/NUMBER (found with
# FindResource from the module's own handle), as resource scripts do on the
# system the tools were written for.
function(qelt_embed_resource target file type number)
    get_filename_component(name ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER "${name}_${type}_${number}" symbol)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
    file(CONFIGURE OUTPUT ${output} CONTENT
"// Generated from ${name} by qelt_embed_resource; do not edit.
#include \"platform/win/Resource.h\"

namespace {
const unsigned char kData[${size}] = {
${bytes}
};
const win::ResourceRegistration kRegistration(\"${type}\", ${number}, kData, sizeof kData);
} // namespace
")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    target_sources(${target} PRIVATE ${output})
endfunction()
