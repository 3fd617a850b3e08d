#include "tests/support/TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

std::map<std::string, TestRegistry::Run>& Tests() {
    static std::map<std::string, TestRegistry::Run> tests;
    return tests;
}

} // namespace

bool TestRegistry::Add(const char* name, Run run) {
    if (!Tests().emplace(name, run).second) {
        std::fprintf(stderr, "Two tests are named %s.\n", name);
        std::abort();
    }
    return true;
}

// The test sees the program's path followed by the arguments after its name, as a program of its own would.
int main(int argc, char** argv) {
    const auto test = argc > 1 ? Tests().find(argv[1]) : Tests().end();
    if (test == Tests().end()) {
        std::fprintf(stderr, "Usage: %s <test> [test function or Qt Test option ...]\nThe tests here:\n",
                     argv[0]);
        for (const auto& entry : Tests()) {
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        }
        return 2;
    }
    argv[1] = argv[0];
    return test->second(argc - 1, argv + 1);
}
