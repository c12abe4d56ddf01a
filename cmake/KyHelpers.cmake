# Small helpers shared by every folder's CMakeLists.txt.

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt,
# so a test or benchmark area is picked up as soon as it exists; EXCEPT names folders added
# elsewhere.
function(ky_add_existing_subdirectories)
    cmake_parse_arguments(A "" "" "EXCEPT" ${ARGN})
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(child IN_LIST A_EXCEPT)
            continue()
        endif()
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
           AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# ky_add_test(NAME tst_foo SOURCES a.cpp b.cpp LIBS lib1 lib2 LABELS datatree [TIMEOUT s] [ENV VAR=value ...])
# One Qt Test executable registered with CTest, labelled by subsystem.
function(ky_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        KY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KY_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        KY_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
    # Qt's own watchdog stops a test function after five minutes; it follows the test's limit
    # instead, ten seconds short of it, so that a slow machine meets one limit and a hang still
    # leaves Qt's stack trace.
    math(EXPR function_timeout_ms "(${T_TIMEOUT} - 10) * 1000")
    # Headless by default, with the same sanitizer settings whoever runs ctest.
    set(env
        "QTEST_FUNCTION_TIMEOUT=${function_timeout_ms}"
        "QT_QPA_PLATFORM=offscreen"
        "QT_QUICK_BACKEND=software"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        ${T_ENV})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
    # The folder's other tests (window flows and QML suites registered with add_test) get the same
    # watchdog once the folder is read.
    ky_follow_test_limits_later()
endfunction()

# Calls ky_follow_test_limits once the current folder is read, once.
function(ky_follow_test_limits_later)
    get_property(deferred DIRECTORY PROPERTY KY_WATCHDOG_DEFERRED)
    if(NOT deferred AND CMAKE_VERSION VERSION_GREATER_EQUAL 3.19)
        set_property(DIRECTORY PROPERTY KY_WATCHDOG_DEFERRED TRUE)
        cmake_language(DEFER CALL ky_follow_test_limits)
    endif()
endfunction()

# Qt's watchdog for each test of the current folder that has a limit and no watchdog of its own:
# ten seconds short of the limit, so that a slow machine meets one limit only (Qt's own five
# minutes stopped flows whose limit is ten) and a hang still leaves Qt's stack trace.
# The limit is also the test's cost until ctest has timed it: a fresh build starts the long
# window flows first instead of leaving them for the end of a parallel run.
# Each test is told its limit (KY_TEST_TIMEOUT, in seconds) and where a failure's screenshots go
# (KY_FAILURE_DIR): a window test's watch ends it with a report before ctest would end it blind.
function(ky_follow_test_limits)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT limit)
        get_test_property(${test} ENVIRONMENT env)
        get_test_property(${test} COST cost)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KY_FAILURE_DIR=${PROJECT_BINARY_DIR}/test-failures")
        if(limit)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KY_TEST_TIMEOUT=${limit}")
        endif()
        if(limit AND NOT cost)
            set_property(TEST ${test} PROPERTY COST ${limit})
        endif()
        if(NOT limit OR "${env}" MATCHES "QTEST_FUNCTION_TIMEOUT=")
            continue()
        endif()
        math(EXPR function_timeout_ms "(${limit} - 10) * 1000")
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${function_timeout_ms}")
    endforeach()
endfunction()
