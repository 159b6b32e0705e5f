#pragma once
// The batch tools' command lines: the one option reader of the host programs.

#include "palmtop/args.h"

namespace cli {

using palmtop::CommandLine;
using palmtop::OptionValue;

}  // namespace cli
