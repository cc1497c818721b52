#pragma once

#include <string>
#include <vector>

// zimra run -f FILE.rm [LABEL]: `operands` holds the label, if any.
int RunModuleFile(const std::string& shown, const std::vector<std::string>& operands);
