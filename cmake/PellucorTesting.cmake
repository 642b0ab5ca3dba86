# pellucor_add_test(NAME <target> SOURCES <files...> LIBS <libs...> [GUI] [LABEL <label>]
#                   [SLOW <gtest filter>])
#
# Builds one GoogleTest binary and registers its tests with CTest. GUI tests run on Qt's offscreen
# platform (PELLUCOR_TEST_PLATFORM) with a private runtime folder, so they need no display. LABEL
# labels all its tests; SLOW labels `slow` those the filter matches, which `make check` leaves to
# `make test`.
find_package(GTest REQUIRED)
include(GoogleTest)

# The screen GUI tests run on: Qt's offscreen platform with one screen described by a file of
# pm/tests/screens/ (the platform's own default, 800 x 800, is smaller than the main window).
set(PELLUCOR_TEST_SCREENS ${PROJECT_SOURCE_DIR}/pm/tests/screens)
set(PELLUCOR_TEST_PLATFORM "offscreen:configfile=${PELLUCOR_TEST_SCREENS}/1280x1024-96dpi.json")

set(PELLUCOR_XDG_RUNTIME ${CMAKE_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${PELLUCOR_XDG_RUNTIME})
file(CHMOD ${PELLUCOR_XDG_RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(pellucor_add_test)
  cmake_parse_arguments(ARG "GUI" "NAME;LABEL;SLOW" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} pellucor_testing GTest::gtest GTest::gmock
    pellucor_warnings)
  if(NOT ARG_GUI)
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${ARG_NAME} PRIVATE
    PELLUCOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELLUCOR_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
  set(env "")
  if(ARG_GUI)
    set(env "QT_QPA_PLATFORM=${PELLUCOR_TEST_PLATFORM};XDG_RUNTIME_DIR=${PELLUCOR_XDG_RUNTIME}")
  endif()
  # The slow ones first, then the rest with the label the binary has, if any.
  set(filter "")
  if(ARG_SLOW)
    gtest_discover_tests(${ARG_NAME}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_SLOW}"
      PROPERTIES LABELS slow ENVIRONMENT "${env}")
    set(filter TEST_FILTER "-${ARG_SLOW}")
  endif()
  if(ARG_LABEL)
    gtest_discover_tests(${ARG_NAME}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      ${filter}
      PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${env}")
  else()
    gtest_discover_tests(${ARG_NAME}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      ${filter}
      PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
