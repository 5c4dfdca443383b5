#pragma once

void reverse_samples();
void delete_part();
