#pragma once
// Backwards redraws the whole sample itself; after Part Delete the command
// table does.

void reverse_samples();
void delete_part();
