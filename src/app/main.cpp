#include "app/startup.h"
#include "platform/window.h"

// The program itself shows its window; runs inside tests choose for themselves.
int main(int argc, char** argv) {
    use_window(true);
    return run_program(argc, argv);
}
