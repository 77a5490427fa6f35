# The window's Qt tests (tests/app) built as Windows programs against the
# static Qt for Windows; tests/windows/AppTests.cmake runs them under Wine.
# Included from CMakeLists.txt where a Qt for Windows is given.

add_library(vellomar_test_support STATIC ${vellomar_tests}/support/WavWriter.cpp)
target_include_directories(vellomar_test_support PUBLIC ${vellomar_tests}/support)
target_link_libraries(vellomar_test_support PRIVATE vellomar_warnings)

# The encoder the window's tests start where any encoder will do: the
# Windows fake encoder (its name holds "lame", as the encoder's must).
add_executable(fake-lame ${vellomar_tests}/windows/fake_lame_win.cpp)
target_include_directories(fake-lame PRIVATE ${vellomar_tests}/support)
target_link_options(fake-lame PRIVATE -municode)
target_link_libraries(fake-lame PRIVATE vellomar_warnings)

# One test program per tests/app source, with the offscreen platform linked
# in beside the Windows one (a static Qt links only the default plugin).
function(vellomar_add_windows_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE vellomar_app vellomar_test_support vellomar_warnings Qt6::Test)
    target_include_directories(${name} PRIVATE ${vellomar_tests}/support/qt ${vellomar_tests}/app)
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    add_dependencies(${name} fake-lame)
endfunction()

set(vellomar_app_tests ${vellomar_tests}/app)
vellomar_add_windows_qttest(test_paced_list SOURCES ${vellomar_app_tests}/widgets/test_paced_list.cpp)
vellomar_add_windows_qttest(test_row_pictures SOURCES ${vellomar_app_tests}/widgets/test_row_pictures.cpp)
foreach(test run/test_output_window run/test_run_controller window/test_option_rules window/test_colours
             window/test_form_main run/test_run_report run/test_run_progress queue/test_queue_size
             window/test_command_boxes window/test_settings_window queue/test_queue_dialogs
             window/test_quality_list window/test_path_pickers queue/test_queue_editing)
    get_filename_component(name ${test} NAME)
    vellomar_add_windows_qttest(${name} SOURCES ${vellomar_app_tests}/${test}.cpp)
endforeach()
# lame's recorded output, read through drive Z:, which is the Linux root.
target_compile_definitions(test_output_window PRIVATE LAME_FIXTURES="Z:${vellomar_tests}/encode/fixtures")

# A stop while the real lame.exe writes, in the window and in the terminal run.
vellomar_add_windows_qttest(test_stop_win SOURCES ${vellomar_tests}/windows/test_stop_win.cpp)
add_dependencies(test_stop_win vellomar_setup vellomar_test_lame)

# The window in German, with the catalogues laid out for the program folder.
vellomar_add_windows_qttest(test_form_german SOURCES ${vellomar_app_tests}/window/test_form_german.cpp)
target_compile_definitions(test_form_german PRIVATE VELLOMAR_LOCALE_DIR="Z:${vellomar_catalogue_root}/locale")
add_dependencies(test_form_german vellomar_setup)
