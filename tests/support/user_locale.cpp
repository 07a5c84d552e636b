// The program takes the user's locale at start; the test binary does the same,
// so that the suites CTest re-runs under other LC_ALL values really run under
// them.
#include <clocale>

namespace {
[[maybe_unused]] const bool kUserLocaleTaken = std::setlocale(LC_ALL, "") != nullptr;
}  // namespace
