# Warnings apply to our own targets; third-party headers come in as system headers.
function(vessamy_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
endfunction()

# Adds a GoogleTest executable built from the given sources and registers its tests with CTest.
function(vessamy_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vessamy_target_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# GCC 12 reports -Wnull-dereference and -Wmismatched-new-delete inside Asio's coroutine
# machinery once it is inlined (its type-erased executors and the recycling allocator of
# coroutine frames): false positives in Asio, not in the code that uses it. The targets whose
# code runs Asio coroutines or executors turn the two off here, once, instead of in each file.
function(vessamy_target_asio_warnings target)
  target_compile_options(${target} PRIVATE -Wno-null-dereference -Wno-mismatched-new-delete)
endfunction()
