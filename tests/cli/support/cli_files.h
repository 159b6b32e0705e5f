#pragma once
// Files the batch tools' tests feed them, and what a folder holds after.

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

// A 32 x 32, 16-colour Windows icon of random colours from `seed`.
std::string Ico(unsigned seed);
// A palmtop icon of random pixels from `seed`.
std::string Icn(unsigned seed);
// The names in `directory`, sorted.
std::vector<std::string> Names(const std::filesystem::path& directory);

}  // namespace clitest
