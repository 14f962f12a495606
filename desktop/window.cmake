# The desktop program `vessamy`: the platform layer (the Linux implementations here; the
# Win32 ones build on their own, see shell/platform/win32), the window, its QML and the GUI
# tests. Included from desktop/CMakeLists.txt.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Qml Quick QuickControls2
                                          Svg Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

set(vessamy_platform_dir ${CMAKE_CURRENT_SOURCE_DIR}/shell/platform)
set(vessamy_window_dir ${CMAKE_CURRENT_SOURCE_DIR}/shell/window)

# ---- platform layer ---------------------------------------------------------------------
set(tray_icon_source ${CMAKE_CURRENT_BINARY_DIR}/generated/tray_icon_png.cpp)
add_custom_command(
  OUTPUT ${tray_icon_source}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${vessamy_platform_dir}/assets/tray-icon.png
          -DOUTPUT=${tray_icon_source} -DFUNCTION=tray_icon_png
          -P ${vessamy_platform_dir}/embed_file.cmake
  DEPENDS ${vessamy_platform_dir}/assets/tray-icon.png ${vessamy_platform_dir}/embed_file.cmake
  COMMENT "Embedding the notification-area icon"
  VERBATIM)

file(GLOB vessamy_platform_sources CONFIGURE_DEPENDS ${vessamy_platform_dir}/*.cpp
     ${vessamy_platform_dir}/linux/*.cpp ${vessamy_platform_dir}/qt/*.cpp)
add_library(vessamy_platform STATIC ${vessamy_platform_sources} ${tray_icon_source})
set_target_properties(vessamy_platform PROPERTIES AUTOMOC ON)
target_include_directories(vessamy_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vessamy_platform PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network
                                              Qt6::DBus PkgConfig::LIBSECRET)
vessamy_target_warnings(vessamy_platform)

# ---- window and QML ---------------------------------------------------------------------
# The QML module and the C++ types it registers. The C++ that Qt generates for it
# (compiled QML, type registrations) is not held to our warning flags.
qt_add_library(vessamy_qml STATIC ${vessamy_window_dir}/theme.cpp)
set_target_properties(vessamy_qml PROPERTIES AUTOMOC ON)
target_include_directories(vessamy_qml PUBLIC ${PROJECT_SOURCE_DIR})
vessamy_target_warnings(vessamy_qml)
# Qt 6.4 cannot load a module's type by name; the window is loaded by its qrc URL,
# qrc:/Vessamy/qml/Main.qml, which the alias fixes whatever folder the file sits in.
set_source_files_properties(${vessamy_window_dir}/qml/Main.qml PROPERTIES QT_RESOURCE_ALIAS
                                                                          qml/Main.qml)
qt_add_qml_module(vessamy_qml
  URI Vessamy
  VERSION 1.0
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Vessamy
  QML_FILES ${vessamy_window_dir}/qml/Main.qml)
target_link_libraries(vessamy_qml PUBLIC Qt6::Qml Qt6::Quick Qt6::QuickControls2)
target_include_directories(vessamy_qml PRIVATE ${vessamy_window_dir})
get_target_property(vessamy_qml_sources vessamy_qml SOURCES)
list(FILTER vessamy_qml_sources INCLUDE REGEX "^${CMAKE_CURRENT_BINARY_DIR}")
set_source_files_properties(${vessamy_qml_sources} TARGET_DIRECTORY vessamy_qml PROPERTIES
                            COMPILE_OPTIONS -w)
# Qt's helper targets of the module (cached QML, resources, the plugin) copy its options.
get_property(vessamy_qml_helpers DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
list(FILTER vessamy_qml_helpers INCLUDE REGEX "^vessamy_qml.+")
foreach(helper ${vessamy_qml_helpers})
  get_target_property(helper_type ${helper} TYPE)
  if(NOT helper_type STREQUAL "UTILITY" AND NOT helper_type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${helper} PRIVATE -w)
  endif()
endforeach()

qt_add_library(vessamy_window STATIC ${vessamy_window_dir}/launch.cpp
               ${vessamy_window_dir}/icon_provider.cpp)
set_target_properties(vessamy_window PROPERTIES AUTOMOC ON)
target_include_directories(vessamy_window PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vessamy_window PUBLIC vessamy_platform vessamy_shell vessamy_qml
                                            vessamy_qmlplugin Qt6::Qml Qt6::Quick
                                            Qt6::QuickControls2 Qt6::Svg)
vessamy_target_warnings(vessamy_window)

qt_add_executable(vessamy ${vessamy_window_dir}/main.cpp)
target_link_libraries(vessamy PRIVATE vessamy_window)
set_target_properties(vessamy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/desktop
                                         WIN32_EXECUTABLE ON)
vessamy_target_warnings(vessamy)

# ---- GUI tests --------------------------------------------------------------------------
# Two tiers: fast tests on Qt's offscreen platform in every ctest run, and the `gui` tier,
# which needs a real X display, a notification area and the Secret Service (scripts/test
# runs it inside Xvfb and a D-Bus session; `ctest -LE gui` leaves it out elsewhere).
function(vessamy_add_gui_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/gui_test_main.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  vessamy_target_warnings(${name})
  target_link_libraries(${name} PRIVATE vessamy_window Qt6::Test GTest::gtest)
  target_compile_definitions(
    ${name} PRIVATE VESSAMY_PROGRAM_PATH="$<TARGET_FILE:vessamy>"
                    VESSAMY_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}")
  set(properties LABELS "${ARG_LABELS}")
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

file(GLOB vessamy_window_fast_tests CONFIGURE_DEPENDS ${vessamy_platform_dir}/tests/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
if(vessamy_window_fast_tests)
  vessamy_add_gui_test(vessamy_window_tests SOURCES ${vessamy_window_fast_tests}
                       LABELS desktop ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  add_dependencies(vessamy_window_tests vessamy)
  qt_add_resources(vessamy_window_tests vessamy_window_test_assets PREFIX /
                   BASE ${CMAKE_CURRENT_SOURCE_DIR}/tests/assets
                   FILES ${CMAKE_CURRENT_SOURCE_DIR}/tests/assets/icons/kit-only.svg)
endif()

file(GLOB vessamy_window_gui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gui/*.cpp)
if(vessamy_window_gui_tests)
  vessamy_add_gui_test(vessamy_gui_tests SOURCES ${vessamy_window_gui_tests} LABELS gui)
  add_dependencies(vessamy_gui_tests vessamy)
endif()
