# The window's Qt tests (tests/app), built for Windows by cross/AppTests.cmake,
# run under Wine on Qt's offscreen platform, as on Linux. Included from
# CMakeLists.txt where the Windows program is built.

set(vellomar_windows_app_tests test_paced_list test_row_pictures test_output_window test_run_controller
    test_option_rules test_colours test_form_main test_run_report test_run_progress test_queue_size
    test_command_boxes test_settings_window test_queue_dialogs test_quality_list test_form_german
    test_stop_win test_path_pickers test_queue_editing)

# The offscreen platform of a Qt for Windows draws with FreeType from a font
# folder it is given: the DejaVu fonts the Linux tests draw with. Wine hands
# a Windows program no QT_ variable of Linux's (Linux's Qt settings would
# mislead it), but WINEQT_X as QT_X.
find_path(VELLOMAR_DEJAVU_FONTS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)

foreach(program ${vellomar_windows_app_tests})
    add_test(NAME windows_${program}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_qttest.sh ${VELLOMAR_WINE64}
                ${vellomar_windows_bin}/${program}.exe)
endforeach()
list(TRANSFORM vellomar_windows_app_tests PREPEND windows_)
set_tests_properties(${vellomar_windows_app_tests} PROPERTIES
    LABELS windows
    FIXTURES_REQUIRED vellomar_wine
    ENVIRONMENT "${vellomar_wine_env};WINEQT_QPA_PLATFORM=offscreen;WINEQT_QPA_FONTDIR=Z:${VELLOMAR_DEJAVU_FONTS};VELLOMAR_FAKE_LAME=Z:${vellomar_windows_bin}/fake-lame.exe;VELLOMAR_WINDOWS_LAME=Z:${vellomar_windows_bin}/lame.exe"
    ENVIRONMENT_MODIFICATION "${vellomar_wine_env_changes}"
    TIMEOUT 600)
