#pragma once
// What only tests use of the drives.

#include <string>
#include <vector>

// Use these roots instead of the real ones (and forget the remembered
// directories); an empty list goes back to the real drives.
void set_drive_roots_for_tests(std::vector<std::string> roots);
