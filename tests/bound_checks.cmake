# The checks the fast solution's error bound rests on, built without the test framework so that
# every platform of the comparison (scripts/compare-platforms) builds and runs them too:
# fast_against_extended, the fast solution against the extended one on generated pairs of every
# kind, and libm_accuracy, the math library's double functions on the fast solution's arguments
# against the accuracy the bound takes. Both land in the build's tests directory either way.
find_package(Threads REQUIRED)
add_executable(fast_against_extended ${CMAKE_CURRENT_LIST_DIR}/fast_against_extended.cpp)
target_link_libraries(fast_against_extended PRIVATE tarvek_coords tarvek_test_support
    Threads::Threads)

add_executable(libm_accuracy ${CMAKE_CURRENT_LIST_DIR}/libm_accuracy.cpp)
target_link_libraries(libm_accuracy PRIVATE tarvek_coords)

set_target_properties(fast_against_extended libm_accuracy
    PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
