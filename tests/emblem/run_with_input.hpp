// Runs a program with bytes on its standard input, which the shared runner
// leaves as the test's own.
#pragma once

#include <string>
#include <vector>

#include "run_program.hpp"

namespace testsupport {

RunResult runWithInput(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDir, const std::string& input);

}  // namespace testsupport
