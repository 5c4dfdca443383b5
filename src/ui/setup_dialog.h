/*
 * The setup dialog, which returns after OK, CANCEL or a held window close.
 */
#pragma once

void run_setup_dialog();
