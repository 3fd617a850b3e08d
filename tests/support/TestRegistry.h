#pragma once

#include <QTest>

// Each folder's tests build into one program, and each test class registers itself there under its CTest
// name; the program runs the class its first argument names, with the arguments after it: `tests/core_tests
// test_watchlist someFunction`. The macros stand in for QTEST_MAIN and its kin and do what they do, but name
// the application outright, as one program links what its widest test needs.

namespace TestRegistry {

// A test's whole run, as its own main function would do it.
using Run = int (*)(int argc, char** argv);

// Adds run under name; two tests of one name stop the program at start.
bool Add(const char* name, Run run);

} // namespace TestRegistry

#define PELLORY_TEST_RUN(name, run)                                                                          \
    namespace {                                                                                              \
    [[maybe_unused]] const bool name##Added = TestRegistry::Add(#name, run);                                 \
    }

#define PELLORY_TEST_WRAPPER(name, TestObject, ...)                                                          \
    namespace {                                                                                              \
    int name##Run(int argc, char** argv) {                                                                   \
        QTest::Internal::callInitMain<TestObject>();                                                         \
        __VA_ARGS__                                                                                          \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }                                                                                                        \
    }                                                                                                        \
    PELLORY_TEST_RUN(name, name##Run)

// QTEST_MAIN and QTEST_GUILESS_MAIN: the test runs in an Application (QApplication, QGuiApplication or
// QCoreApplication).
#define PELLORY_TEST_MAIN(name, TestObject, Application)                                                     \
    PELLORY_TEST_WRAPPER(name, TestObject, Application app(argc, argv);                                      \
                         app.setAttribute(Qt::AA_Use96Dpi, true);)

// QTEST_APPLESS_MAIN: no application at all.
#define PELLORY_TEST_APPLESS_MAIN(name, TestObject) PELLORY_TEST_WRAPPER(name, TestObject)
