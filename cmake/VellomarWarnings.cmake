# Warning flags for our own code, set per compiler; every target of ours
# (libraries, the program, tests, test helpers, benchmarks) links
# vellomar_warnings privately. It adds no code, only options.
# VELLOMAR_WARNINGS_AS_ERRORS makes every warning stop the build; the test
# command (scripts/test) switches it on.
option(VELLOMAR_WARNINGS_AS_ERRORS "Treat warnings in Vellomar's own code as errors" OFF)
if(NOT TARGET vellomar_warnings)
    add_library(vellomar_warnings INTERFACE)
    target_compile_options(vellomar_warnings INTERFACE
        $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra>
        # Tables of cases leave trailing fields to their defaults on purpose.
        $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wno-missing-field-initializers>
        $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive- /utf-8>)
    if(VELLOMAR_WARNINGS_AS_ERRORS)
        target_compile_options(vellomar_warnings INTERFACE
            $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Werror>
            $<$<CXX_COMPILER_ID:MSVC>:/WX>)
    endif()
endif()
