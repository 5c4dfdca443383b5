// Placeholder until the real generator is written: an empty glyph table.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) return 1;
    std::fprintf(out, "#include \"platform/font.h\"\nconst uint8_t font_glyphs[256][8] = {};\n");
    std::fclose(out);
    return 0;
}
