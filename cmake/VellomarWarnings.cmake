# Warning flags for our own code, set per compiler. Targets link
# vellomar_warnings privately; it adds no code, only options.
if(NOT TARGET vellomar_warnings)
    add_library(vellomar_warnings INTERFACE)
    target_compile_options(vellomar_warnings INTERFACE
        $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra>
        $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive- /utf-8>)
endif()
