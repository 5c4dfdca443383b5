// Any bytes as the journal of a save found at start: the journal goes, and
// of the files around it only a plain file of a save's temporary name that
// the journal names may go with it. Directories, links (and what they lead
// to) and every other name survive.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "fuzz_support.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { plain, directory, link };

struct Decoy {
    const char* name;
    Kind kind;
    const char* leads_to;  // links
    bool may_go;           // a plain file of a temporary's name
};

// Parents first.
constexpr Decoy decoys[] = {
    {"target.voc", Kind::plain, nullptr, false},
    {".tonspindel-save-00", Kind::plain, nullptr, true},
    {".tonspindel-save-03", Kind::plain, nullptr, true},
    {".tonspindel-save-01", Kind::directory, nullptr, false},
    {".tonspindel-save-02", Kind::link, "target.voc", false},
    {".tonspindel-save-0", Kind::plain, nullptr, false},
    {".tonspindel-save-000", Kind::plain, nullptr, false},
    {"tonspindel-save-00", Kind::plain, nullptr, false},
    {"sub", Kind::directory, nullptr, false},
    {"sub/.tonspindel-save-00", Kind::plain, nullptr, true},
    {"sub/target.voc", Kind::plain, nullptr, false},
    {"link", Kind::link, "sub", false},
};

void make(const Decoy& decoy) {
    bool made = false;
    if (decoy.kind == Kind::plain) {
        std::FILE* file = std::fopen(decoy.name, "wb");
        made = file != nullptr && std::fputs("decoy", file) >= 0;
        if (file != nullptr) made = std::fclose(file) == 0 && made;
    } else if (decoy.kind == Kind::directory) {
        made = mkdir(decoy.name, 0777) == 0;
    } else {
        made = symlink(decoy.leads_to, decoy.name) == 0;
    }
    if (!made) std::abort();
}

bool still_there(const Decoy& decoy) {
    struct stat info {};
    if (lstat(decoy.name, &info) != 0) return false;
    switch (decoy.kind) {
    case Kind::plain: return S_ISREG(info.st_mode);
    case Kind::directory: return S_ISDIR(info.st_mode);
    case Kind::link: return S_ISLNK(info.st_mode);
    }
    return false;
}

std::string_view last_part(std::string_view name) { return name.substr(name.rfind('/') + 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A fresh directory for each input, the scratch files' and the decoys'.
    static const std::string directory = journal_fuzz_directory();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(directory);
    fs::create_directory(directory);
    fs::current_path(directory);
    for (const Decoy& decoy : decoys) make(decoy);
    std::FILE* journal = std::fopen(save_journal_file, "wb");
    if (journal == nullptr || (size > 0 && std::fwrite(data, 1, size, journal) != size)) std::abort();
    std::fclose(journal);

    recover_interrupted_save();

    struct stat info {};
    if (lstat(save_journal_file, &info) == 0) std::abort();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Decoy& decoy : decoys) {
        if (still_there(decoy)) continue;
        if (!decoy.may_go || text.find(last_part(decoy.name)) == std::string_view::npos) std::abort();
    }
    return 0;
}
