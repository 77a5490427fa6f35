# The hardening Debian builds its packages with: checked C library calls,
# stack protection and a relocation table bound at start and then read-only.
# _FORTIFY_SOURCE needs an optimised build, so a Debug build goes without it;
# it is undefined first because some compilers define it on their own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-fstack-protector-strong
        "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
