#include "edit/reverse_delete.h"

// Placeholder until this part is written.
void reverse_samples() {}
void delete_part() {}
