// Any bytes at all: the check ends, reads nothing past the file, and answers.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/voice_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = write_fuzz_input(data, size);
    check_voice_file(path);
    return 0;
}
