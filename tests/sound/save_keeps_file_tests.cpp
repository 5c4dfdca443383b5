// What a save keeps of the file it replaces: mode, owner and group, symbolic
// and hard links; and that File Save goes only where the file was loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/editor_state.h"
#include "sound/loading.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "support/as_nobody.h"
#include "support/scratch_dir.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/work_area.h"

namespace fs = std::filesystem;

namespace {

class SaveKeepsFileTest : public ScratchDirTest {};

// chown takes plain numbers, so no account or group with these ids has to exist.
constexpr uid_t stranger_user = 1234;
constexpr gid_t stranger_group = 1234;
// For root as the saver, who may give a file any group; for nobody, other_group_of_saver looks for
// one instead.
constexpr gid_t root_other_group = 4321;

const Bytes old_bytes = {1, 2, 3};

// What stands at the saved name beforehand. A chain is a link to a link; dangling means that the
// target file is missing while its directory exists; hard_links is one file under two names.
enum class Before { plain, link, chain, dangling, hard_links, nothing };

struct KeepCase {
    const char* name;
    Before before;
    mode_t mode;    // of the file there; a new file gets the umask's
    bool stranger;  // owned by another user and group
    // The saver owns the file but its group is another one; looked at only when stranger is false.
    bool other_group;
};

const KeepCase keep_cases[] = {
    {"600 of another user", Before::plain, 0600, true, false},
    {"640 of another group", Before::plain, 0640, false, true},
    {"a symbolic link", Before::link, 0640, false, false},
    {"a chain of two links", Before::chain, 0604, false, false},
    {"a dangling link", Before::dangling, 0, false, false},
    {"two hard links", Before::hard_links, 0640, false, false},
    {"a new file", Before::nothing, 0, false, false},
};

struct SaveKind {
    const char* name;
    // Where lay_out puts the old file or link, and where the new content is expected.
    std::string saved_name;
    bool buffer;
};

const SaveKind save_kinds[] = {{"File Save", "lied.voc", false}, {"Save Buffer", "PUFF_001.VOC", true}};

mode_t current_umask() {
    // The mask can only be read by setting it, so it is put back at once. It belongs to the whole
    // process: no other thread may create files in between.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

struct stat facts_of(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so callers pass the real name to learn about the file behind
    // one. A failure is recorded, but the function still returns.
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A group the saving user is in other than their own, for a user who may
// not hand a file to any group; 0 and false when there is none.
bool other_group_of_saver(gid_t own, gid_t& group) {
    // The call with size 0 asks only for the count, the second fills the list. max turns the -1 of
    // an error into 0 before the cast, which would otherwise make a huge size of it. The groups
    // are those of the calling process, and the test calls this before AsNobody is in force.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (gid_t candidate : groups) {
        if (candidate != own) {
            group = candidate;
            return true;
        }
    }
    return false;
}

bool saver_has_group(gid_t group, gid_t own) {
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    // The own group is compared separately because getgroups need not list the effective group.
    return group == own || std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::vector<std::string> temporaries_in(const std::string& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // Only the directory itself is searched, not those below it, so the tests ask for "echt"
        // separately.
        if (name.starts_with(save_temporary_prefix)) found.push_back(name);
    }
    return found;
}

// The regular file that must hold the data after the save, with all links followed: in a chain the
// saved name leads to echt/glied and from there to echt/ziel.voc.
std::string real_name(const KeepCase& c, const std::string& saved_name) {
    switch (c.before) {
    case Before::link:
    case Before::chain:
        return "echt/ziel.voc";
    case Before::dangling:
        return "echt/neu.voc";
    default:
        return saved_name;
    }
}

// The links that must stay links with their own text.
std::vector<std::pair<std::string, std::string>> links_of(const KeepCase& c, const std::string& saved_name) {
    switch (c.before) {
    case Before::link:
        return {{saved_name, "echt/ziel.voc"}};
    case Before::chain:
        // A link's text counts from the directory the link lies in, so ziel.voc inside echt/glied
        // means echt/ziel.voc.
        return {{saved_name, "echt/glied"}, {"echt/glied", "ziel.voc"}};
    case Before::dangling:
        return {{saved_name, "echt/neu.voc"}};
    default:
        return {};
    }
}

// Lays the case out in the current directory, as the test user (root).
void lay_out(const KeepCase& c, const std::string& saved_name, uid_t saver, gid_t saver_group, gid_t group) {
    fs::create_directory("echt");
    // Set by chmod because the umask cuts the mode of a new directory. A saver running as nobody
    // has to create files beside the target of a link.
    chmod("echt", 0777);
    const std::string real = real_name(c, saved_name);
    if (c.before != Before::nothing && c.before != Before::dangling) {
        write_file_bytes(real, old_bytes);
        // stranger decides both owner and group; otherwise the saver owns the file and other_group
        // picks the group. A failed assertion leaves only this function, not the calling test.
        ASSERT_EQ(chown(real.c_str(), c.stranger ? stranger_user : saver,
                        c.stranger ? stranger_group : (c.other_group ? group : saver_group)),
                  0);
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
    }
    for (const auto& [link, text] : links_of(c, saved_name)) fs::create_symlink(text, link);
    // The second name shares the inode, and with it the owner and mode set above.
    if (c.before == Before::hard_links) fs::create_hard_link(real, "echt/zweit.voc");
}

}  // namespace

// Runs both kinds of save over the cases, first as root and then as nobody, with a fresh directory
// for each run. Everything is laid out by root; only the save itself runs under the AsNobody
// guard.
TEST_F(SaveKeepsFileTest, ASaveKeepsModeOwnerGroupAndLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: files of other users cannot be made";
    // Lets nobody pass through to the case directories below.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // A new file asks for 0666 and the umask takes bits away: with 022 the result is 0644.
    const mode_t new_mode = 0666 & ~current_umask();
    int number = 0;
    for (const bool as_nobody : {false, true}) {
        const uid_t saver = as_nobody ? nobody_user : 0;
        const gid_t saver_group = as_nobody ? nobody_group : 0;
        gid_t group = root_other_group;
        // Nobody can give a file only a group they are in; when there is no such group, the
        // other_group case is left out.
        const bool have_group = !as_nobody || other_group_of_saver(saver_group, group);
        for (const SaveKind& kind : save_kinds) {
            for (const KeepCase& c : keep_cases) {
                SCOPED_TRACE(std::string(as_nobody ? "as nobody, " : "as root, ") + kind.name + ", " + c.name);
                if (c.other_group && !have_group) continue;
                const std::string case_dir = dir + "/fall" + std::to_string(number++);
                fs::create_directory(case_dir);
                chmod(case_dir.c_str(), 0777);
                // The scratch files and the names of the case are relative, so this has to come
                // before make_work_area and lay_out.
                fs::current_path(case_dir);
                const Bytes samples = ramp(3000);
                make_work_area(samples, 166);
                // The buffer gets the same samples as the work area, so one expected file serves
                // both kinds of save.
                make_buffer(1, samples);
                lay_out(c, kind.saved_name, saver, saver_group, group);
                const std::string real = real_name(c, kind.saved_name);
                const ino_t inode_before = c.before == Before::hard_links ? facts_of(real).st_ino : 0;

                editor.file_path = case_dir + "/" + kind.saved_name;
                editor.save_buffer = 1;
                editor.message_code = message_none;
                {
                    // The inner block ends the guard before the checks, which have to read files
                    // of mode 0600 whoever owns them.
                    const AsNobody nobody(as_nobody);
                    if (kind.buffer) {
                        save_buffer_file();
                    } else {
                        save_work_area_file();
                    }
                }
                // Expected even where nobody saves over the 0600 file of another user: replacing a
                // file takes write permission on its directory, not on the file.
                EXPECT_EQ(editor.message_code, message_none);

                const Bytes expected = voice_file_bytes(samples, 166);
                // Reading under both names shows a save that put a file in place of the link and
                // left the target old.
                std::vector<std::string> names = {kind.saved_name, real};
                if (c.before == Before::hard_links) names.push_back("echt/zweit.voc");
                for (const std::string& name : names) EXPECT_EQ(read_file_bytes(name), expected) << name;
                for (const auto& [link, text] : links_of(c, kind.saved_name)) {
                    ASSERT_TRUE(fs::is_symlink(link)) << link;
                    EXPECT_EQ(fs::read_symlink(link).string(), text) << link;
                }
                const struct stat info = facts_of(real);
                EXPECT_TRUE(S_ISREG(info.st_mode));
                const bool is_new = c.before == Before::nothing || c.before == Before::dangling;
                // The mask drops the file type and keeps the permission, setuid, setgid and sticky
                // bits.
                EXPECT_EQ(info.st_mode & 07777, is_new ? new_mode : c.mode);
                const uid_t owner_before = c.stranger ? stranger_user : saver;
                const gid_t group_before = c.stranger ? stranger_group : (c.other_group ? group : saver_group);
                const bool in_place = c.before == Before::hard_links;
                const bool root = saver == 0;
                // Only root can give a file away. A file written in place keeps its owner, while
                // one replaced by nobody becomes nobody's: the 0600 file of user 1234 stays with
                // 1234 only when root saves.
                EXPECT_EQ(info.st_uid, is_new ? saver : (root || in_place ? owner_before : saver));
                // The group survives more often than the owner, since users may give their own
                // file any group they are in.
                EXPECT_EQ(info.st_gid, is_new ? saver_group
                                              : (root || in_place || saver_has_group(group_before, saver_group)
                                                     ? group_before
                                                     : saver_group));
                if (in_place) {
                    EXPECT_EQ(info.st_nlink, 2u);
                    // The same inode shows that the file was written in place; a replacement would
                    // have cut the tie to the second name.
                    EXPECT_EQ(info.st_ino, inode_before);
                    EXPECT_EQ(facts_of("echt/zweit.voc").st_ino, inode_before);
                }
                // Both directories are searched, as a temporary could lie beside the link or
                // beside its target.
                EXPECT_TRUE(temporaries_in(".").empty());
                EXPECT_TRUE(temporaries_in("echt").empty());
                EXPECT_FALSE(file_exists(save_journal_file));
                std::vector<uint8_t> read;
                // A false result only skips the comparison and does not fail the test.
                if (sox_read_samples(kind.saved_name, read)) {
                    EXPECT_EQ(read, samples) << "sox";
                }
                fs::current_path(dir);
            }
        }
    }
}

// A file of two names that the saving user may not write is not replaced
// under one of them: the save is refused and both keep the old content.
TEST_F(SaveKeepsFileTest, AHardLinkedFileThatCannotBeWrittenIsLeftWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: files of other users cannot be made";
    // Nobody may create files here, so the directory does not stand in the way of a replacement.
    // Writing in place is what fails, on the 0644 file of another user.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    make_work_area(ramp(3000), 166);
    write_file_bytes("lied.voc", old_bytes);
    ASSERT_EQ(chown("lied.voc", stranger_user, stranger_group), 0);
    ASSERT_EQ(chmod("lied.voc", 0644), 0);
    fs::create_hard_link("lied.voc", "zweit.voc");
    editor.file_path = dir + "/lied.voc";
    {
        const AsNobody nobody(true);
        save_work_area_file();
    }
    EXPECT_EQ(editor.message_code, message_save_failed);
    EXPECT_EQ(read_file_bytes("lied.voc"), old_bytes);
    EXPECT_EQ(read_file_bytes("zweit.voc"), old_bytes);
    EXPECT_EQ(facts_of("lied.voc").st_nlink, 2u);
    EXPECT_TRUE(temporaries_in(".").empty());
    EXPECT_FALSE(file_exists(save_journal_file));
}

// The links lead to a directory, round in a circle, and into a directory that does not exist. The
// dangling case above differs: there the directory exists, so the save creates the file.
TEST_F(SaveKeepsFileTest, LinksThatEndNowhereAFileCanBeSavedAreRefused) {
    make_work_area(ramp(300), 166);
    fs::create_directory("ordner");
    fs::create_symlink("ordner", "auf_ordner.voc");
    fs::create_symlink("kreis_b.voc", "kreis_a.voc");
    fs::create_symlink("kreis_a.voc", "kreis_b.voc");
    fs::create_symlink("fehlt/x.voc", "ins_leere.voc");
    for (const char* name : {"auf_ordner.voc", "kreis_a.voc", "ins_leere.voc"}) {
        editor.file_path = dir + "/" + name;
        // Without the reset, the message of the refusal before would satisfy the check.
        editor.message_code = message_none;
        save_work_area_file();
        EXPECT_EQ(editor.message_code, message_save_failed) << name;
        EXPECT_TRUE(fs::is_symlink(name)) << name;
        EXPECT_TRUE(temporaries_in(".").empty()) << name;
        EXPECT_FALSE(file_exists(save_journal_file)) << name;
    }
    EXPECT_TRUE(fs::is_empty("ordner"));
    EXPECT_FALSE(file_exists("fehlt"));
}

// Loaded from a directory that was then moved away and replaced by another
// one of the same name: the file of that name there is not the loaded one,
// and File Save refuses rather than write over it.
TEST_F(SaveKeepsFileTest, FileSaveNeverWritesIntoADirectoryThatTookTheLoadedOnesName) {
    const Bytes loaded = voice_file_bytes(ramp(500), 166);
    const Bytes unrelated = voice_file_bytes({7, 7, 7}, 131);
    struct Case {
        const char* name;
        uint8_t save_format;
        bool new_directory;
        const char* unrelated_name;  // in the new directory
    };
    // The sam cases save the loaded s.voc as s.sam, a name that was never loaded. In the third
    // nothing stands at that name, and the save must still refuse because the directory is another
    // one.
    const Case cases[] = {
        {"voice, replaced", 0, true, "s.voc"},
        {"sam, replaced", 1, true, "s.sam"},
        {"sam, replaced, no file of that name", 1, true, nullptr},
        {"voice, only moved", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directories are left over from the case before, and the rename below would fail on
        // an A.old that is not empty.
        fs::remove_all("A");
        fs::remove_all("A.old");
        fs::create_directory("A");
        write_file_bytes("A/s.voc", loaded);
        editor.load_format = 0;
        editor.save_format = c.save_format;
        editor.file_path = dir + "/A/s.voc";
        editor.file_name = "s.voc";
        ASSERT_TRUE(run_loading_flow());
        // Longer than the 500 samples loaded, so a write over the loaded file would show in its
        // bytes.
        make_work_area(ramp(4000), 166);

        // After the load, so that the editor still holds the path through A while the loaded file
        // lies in A.old.
        fs::rename("A", "A.old");
        if (c.new_directory) fs::create_directory("A");
        if (c.unrelated_name != nullptr) write_file_bytes(std::string("A/") + c.unrelated_name, unrelated);
        editor.message_code = message_none;
        save_work_area_file();

        EXPECT_EQ(editor.message_code, message_save_failed);
        if (c.unrelated_name != nullptr) {
            EXPECT_EQ(read_file_bytes(std::string("A/") + c.unrelated_name), unrelated);
        }
        if (c.new_directory) {
            // Counting the entries also catches a new s.sam or a forgotten temporary, whatever its
            // name.
            EXPECT_EQ(std::distance(fs::directory_iterator("A"), fs::directory_iterator{}),
                      c.unrelated_name != nullptr ? 1 : 0);
        }
        // The save must not follow the loaded file to its new place either.
        EXPECT_EQ(read_file_bytes("A.old/s.voc"), loaded);
        EXPECT_FALSE(file_exists("A.old/s.sam"));
        EXPECT_TRUE(temporaries_in("A.old").empty());
        EXPECT_FALSE(file_exists(save_journal_file));
    }

    // Where the directory stays, the same save goes through.
    fs::remove_all("A");
    fs::create_directory("A");
    write_file_bytes("A/s.voc", loaded);
    editor.save_format = 0;
    editor.file_path = dir + "/A/s.voc";
    editor.message_code = message_none;  // as the message box leaves it
    // The load has to follow the making of the new A, as File Save goes only where the file was
    // loaded.
    ASSERT_TRUE(run_loading_flow());
    make_work_area(ramp(4000), 166);
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes("A/s.voc"), voice_file_bytes(ramp(4000), 166));
}
