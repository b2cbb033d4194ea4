#pragma once
// The unattended command line checked before anything is sent to the instrument: a name that
// cannot be saved, a definition outside the plans directory or a range or notch that does not
// exist would otherwise cost a whole sweep (or sweep a file nobody meant) and end without a
// reason.

#include "core/ProgramValues.h"

#include <string>
#include <vector>

// The arguments as ParseUnattendedCommandLine took them into `values` (its `args` are the
// raw ones, after the program name). Empty when they can be used; otherwise one line naming
// the argument and what is wrong with it:
//   NAME        a plain file name (not empty, no "/", not "." or ".."), and NAME_999.txt,
//               the last numbered name a save may need, fits the data directory's name limit;
//   DEFINITION  the name of a ".swp" file in the plans directory, by the same rules;
//   RANGE/NOTCH 1 to 4, or 0: the definition's own (a switch in their place counts as 0);
//   --model, --serial, --technician, --notes
//               only after the positional arguments of an unattended run, each at most once,
//               with a text of one line; no other argument after them but a print switch.
// Named arguments without an unattended run are a problem too (the caller asks whenever
// NamedArgumentsBegin finds one).
std::string CheckUnattendedArguments(const std::vector<std::string>& args,
                                     const ProgramValues& values);

// The longest file name the directory takes (pathconf _PC_NAME_MAX; 255 when it cannot say).
long FileNameLimit(const std::string& directory);
