#pragma once
// The list of sweep definitions that the power sweep dialog offers.

#include <string>
#include <vector>

// The names of the files that the search pattern `directory` + "*.swp" finds, in name order
// without regard to case (a directory on Linux comes in hash order, which would jumble the list
// and make the entry that first begins with a name depend on the disk). As the instrument PCs' file
// system always did, the extension matches without regard to case, so "X.SWP" is found too;
// directories are not. `directory` is used as written: normally it ends with "/", and a text after
// the last "/" is a prefix the names must start with (again without regard to case). Nothing is
// found in a directory that cannot be read.
std::vector<std::string> FindSetupFiles(const std::string& directory);

// The combo box entry of a file name: the name up to the first ".swp" when that lies after its
// first character ("Amp.swp.swp" gives "Amp"); otherwise the whole name (".swp" compares with
// case, so "X.SWP" stays "X.SWP").
std::string SetupListEntry(const std::string& fileName);
