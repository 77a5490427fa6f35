# A build for the sanitizers: VELLOMAR_SANITIZE=address,undefined (or thread)
# compiles and links everything with them. Encoders are then started by fork
# and exec: a child that shares our memory until its exec (clone with
# CLONE_VM) runs where no sanitizer can follow it.
set(VELLOMAR_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them (empty: none)")
option(VELLOMAR_ENCODER_FORK "Start encoders by fork and exec rather than a clone that shares memory" OFF)
if(VELLOMAR_SANITIZE)
    add_compile_options(-fsanitize=${VELLOMAR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELLOMAR_SANITIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC's flow analysis under the sanitizers warns of std::regex and
        # std::function members it cannot follow.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    set(VELLOMAR_ENCODER_FORK ON CACHE BOOL "" FORCE)
endif()
