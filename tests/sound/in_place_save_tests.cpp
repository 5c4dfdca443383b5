// A file of more than one name is saved in place from a complete temporary
// file; the journal lets the next start finish a copy that was killed, and
// a journal of any other form changes nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/editor_state.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "support/scratch_dir.h"
#include "support/voice_blocks.h"
#include "support/waiting.h"
#include "support/work_area.h"

namespace fs = std::filesystem;

namespace {

class InPlaceSaveTest : public ScratchDirTest {};

// A plain multiple of 31 would repeat every 256 samples. Adding i / 256 moves each run on by one
// (sample 0 is 0, sample 256 is 1), so data copied to a wrong offset shows.
Bytes samples_of_length(std::size_t count) {
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>((i * 31 + i / 256) & 0xFF);
    return samples;
}

// Looks only at the directory itself, not below it, and goes by the prefix, so that a temporary
// file of any number is found.
bool temporaries_left(const std::string& directory) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with(save_temporary_prefix)) return true;
    }
    return false;
}

int64_t size_of(const std::string& path) {
    struct stat info {};
    // -1 keeps a missing file apart from an empty one, so that the kill points comparing sizes do
    // not take one for the other.
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// The journal's state byte, 0 while there is none.
char journal_state() {
    const Bytes journal = read_file_bytes(save_journal_file);
    // The first zero byte ends the temporary path and the state follows it. Writing i + 1 < size()
    // keeps an empty journal out of the loop, where size() - 1 would wrap to a huge number. A
    // journal that ends at its zero byte also gives 0.
    for (std::size_t i = 0; i + 1 < journal.size(); ++i) {
        if (journal[i] == 0) return static_cast<char>(journal[i + 1]);
    }
    return 0;
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Path of the temporary file, a zero byte, one state byte, the target's bare name, a newline. The
// name has no directory because the target lies beside the temporary file.
std::string in_place_journal(const std::string& temporary, char state, const std::string& target) {
    // The zero byte needs the constructor with a count, since a literal "\0" would be taken as an
    // empty C string and add nothing.
    return temporary + std::string(1, '\0') + state + target + "\n";
}

// File Save in a child process of its own, killed once reached() holds;
// false when it ended by itself first.
bool save_killed_when(const std::function<bool()>& reached) {
    // The child works on its own copy of the editor state, so the save changes nothing in the
    // parent but the files they share.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        save_work_area_file();
        // _exit leaves out the exit handlers and does not flush output buffers inherited from the
        // test process, which would otherwise be written twice.
        _exit(editor.message_code);
    }
    bool ended = false;
    EXPECT_TRUE(wait_until([&] {
        // WNOHANG makes waitpid return 0 while the child runs. Once it returns the child's number
        // the process is reaped, and the number may be given to another process, so it must not be
        // signalled any more.
        ended = waitpid(child, nullptr, WNOHANG) == child;
        return ended || reached();
    }));
    if (!ended) {
        kill(child, SIGKILL);
        // Waits until the child is really gone, so that no write of its own comes after the caller
        // begins to look at the files. This also happens when the wait above ran out of time.
        waitpid(child, nullptr, 0);
    }
    return !ended;
}

}  // namespace

TEST_F(InPlaceSaveTest, TheJournalOfAnInPlaceSaveNamesTheTemporaryFileItsStateAndTheTarget) {
    fs::create_directory("ziel");
    // The journal is compared byte by byte, so the path has to be free of links, as it is in the
    // journal.
    const std::string real_dir = fs::canonical("ziel").string();
    write_file_bytes("ziel/lied.voc", {1});
    // The second name is what makes the save go in place. A new file renamed over the target would
    // leave this name with the old contents.
    fs::create_hard_link("ziel/lied.voc", "ziel/zweit.voc");
    // Four million samples keep the save busy long enough for the polling parent to catch it.
    make_work_area(samples_of_length(4000000), 131);
    editor.file_path = real_dir + "/lied.voc";
    const std::string temporary = save_temporary_path(real_dir, 0);
    // Stopped as soon as the temporary file is there, the journal is read.
    if (!save_killed_when([&] { return file_exists(temporary); })) {
        GTEST_SKIP() << "the save ended before its temporary file was seen";
    }
    const Bytes journal = read_file_bytes(save_journal_file);
    // The child runs on between the moment its temporary file is seen and the kill, so the state
    // may already have changed to complete. The other fields must be the same in both.
    const Bytes writing = bytes_of(in_place_journal(temporary, save_journal_writing, "lied.voc"));
    const Bytes complete = bytes_of(in_place_journal(temporary, save_journal_complete, "lied.voc"));
    EXPECT_TRUE(journal == writing || journal == complete) << std::string(journal.begin(), journal.end());
}

// A save of a file with two names killed at moments chosen from what it has
// done so far: after the recovery every name holds the old or the new file,
// and both the same.
TEST_F(InPlaceSaveTest, AnInPlaceSaveKilledAtAnyPointLeavesOldOrNewUnderEveryName) {
    fs::create_directory("ziel");
    const std::string target = dir + "/ziel/gross.voc";
    const std::string other_name = dir + "/ziel/zweit.voc";
    const Bytes old_bytes = voice_file_bytes(samples_of_length(5000), 131);
    make_work_area(samples_of_length(4000000), 131);
    editor.file_path = target;
    write_file_bytes(target, old_bytes);
    fs::create_hard_link(target, other_name);

    // One undisturbed save first, to have the exact new bytes with which each killed save is
    // compared.
    save_work_area_file();
    ASSERT_EQ(editor.message_code, message_none);
    const Bytes new_bytes = read_file_bytes(target);
    ASSERT_EQ(new_bytes.size(), voice_file_size(4000000));
    ASSERT_EQ(read_file_bytes(other_name), new_bytes);
    // The old file has 5000 samples and the new one four million. The sizes differ so widely that
    // the target's length alone tells how far a save has come.
    const int64_t old_size = static_cast<int64_t>(old_bytes.size());
    const int64_t new_size = static_cast<int64_t>(new_bytes.size());

    struct KillPoint {
        const char* name;
        std::function<bool()> reached;
    };
    // The points follow the course of a save. For the last one the missing journal is not enough,
    // as there is none before the save begins either, so the new length is asked for as well.
    const KillPoint points[] = {
        {"at once", [] { return true; }},
        {"the temporary file is there", [&] { return temporaries_left(dir + "/ziel"); }},
        {"the journal says it is complete", [] { return journal_state() == save_journal_complete; }},
        {"the copy has begun", [&] { return size_of(target) != old_size; }},
        {"the target has its new length", [&] { return size_of(target) == new_size; }},
        {"the journal is gone", [&] { return size_of(target) == new_size && !file_exists(save_journal_file); }},
    };
    // Where exactly a kill lands depends on the polling and the scheduler, so each of the six
    // points is tried four times, 24 kills in all.
    constexpr int rounds = 4;
    int torn_before_recovery = 0;
    for (const KillPoint& point : points) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(std::string(point.name) + ", round " + std::to_string(round));
            write_file_bytes(target, old_bytes);  // in place: both names
            ASSERT_EQ(read_file_bytes(other_name), old_bytes);
            // The result is not needed: a save that ended before the kill has left the new file
            // under both names, and the checks below hold for it too.
            save_killed_when(point.reached);
            const Bytes before = read_file_bytes(target);
            // Neither old nor new means the kill came in the middle of the copy, which is the
            // state that only the journal can repair.
            torn_before_recovery += before != old_bytes && before != new_bytes ? 1 : 0;

            recover_interrupted_save();
            const Bytes now = read_file_bytes(target);
            EXPECT_TRUE(now == old_bytes || now == new_bytes) << "the target is " << now.size() << " bytes";
            EXPECT_EQ(read_file_bytes(other_name), now);
            // A recovery that renamed the temporary file over the target would leave it with one
            // link and cut the names apart.
            EXPECT_EQ(fs::hard_link_count(target), 2u);
            EXPECT_FALSE(temporaries_left(dir + "/ziel"));
            EXPECT_FALSE(file_exists(save_journal_file));
        }
    }
    std::printf("%d kills left a half-copied file that the recovery finished\n", torn_before_recovery);
    // Without a single half-copied file the loop would have passed without trying the repair at
    // all.
    EXPECT_GT(torn_before_recovery, 0) << "no kill came while the copy ran";
}

TEST_F(InPlaceSaveTest, RecoveryFinishesACompleteCopyAndRemovesAnIncompleteTemporaryFile) {
    const std::string real_dir = fs::canonical(dir).string();
    const std::string temporary = save_temporary_path(real_dir, 4);
    struct Case {
        const char* name;
        char state;
        Bytes expected;  // under both names afterwards
    };
    const Bytes old_bytes = {1, 2, 3, 4, 5, 6};
    // The old file has six bytes. Nine make it grow, while one and none need it cut, or old bytes
    // would stay at the end.
    const Case cases[] = {
        {"complete, longer", save_journal_complete, {9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"complete, shorter", save_journal_complete, {8}},
        {"complete, empty", save_journal_complete, {}},
        {"still being written", save_journal_writing, old_bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("lied.voc");
        fs::remove("zweit.voc");
        write_file_bytes("lied.voc", old_bytes);
        fs::create_hard_link("lied.voc", "zweit.voc");
        // An unfinished temporary file gets bytes that occur nowhere else, so that copying it by
        // mistake would be noticed.
        write_file_bytes(temporary, c.state == save_journal_complete ? c.expected : Bytes{7, 7});
        // The newline inside the name checks that only the last one ends the journal. Stopping at
        // the first would look for a file called "lied".
        write_file_bytes(save_journal_file, bytes_of(in_place_journal(temporary, c.state, "lied\n.voc")));
        // Renaming keeps the file itself and with it the link to "zweit.voc".
        fs::rename("lied.voc", "lied\n.voc");
        recover_interrupted_save();
        EXPECT_EQ(read_file_bytes("lied\n.voc"), c.expected);
        EXPECT_EQ(read_file_bytes("zweit.voc"), c.expected);
        EXPECT_FALSE(file_exists(temporary));
        EXPECT_FALSE(file_exists(save_journal_file));
        // Back to the plain name, so that the next round's removals find both names.
        fs::rename("lied\n.voc", "lied.voc");
    }
}

// Each field of an in-place journal wrong in turn: the journal goes, every
// file stays as it was, the temporary file too.
TEST_F(InPlaceSaveTest, AJournalWithAnyFieldWrongLeavesEveryFileAlone) {
    const std::string real_dir = fs::canonical(dir).string();
    fs::create_directory("echt");
    // "verweis" leads to a real directory with a file of each expected name in it, so a recovery
    // that followed it would find everything it needs there.
    fs::create_symlink(real_dir + "/echt", "verweis");
    const std::string temporary = save_temporary_path(real_dir, 0);
    const std::string other_temporary = save_temporary_path(real_dir, 1);
    const std::string c = std::string(1, save_journal_complete);
    const std::string zero(1, '\0');
    struct Case {
        const char* name;
        std::string journal;
    };
    // Each entry departs from a valid journal in one respect. In the last one, the added slashes
    // do not change which file the path means, so the length is what has to be refused.
    const Case cases[] = {
        {"an unknown state", temporary + zero + "xlied.voc\n"},
        {"no state and no name", temporary + zero + "\n"},
        {"a state but no name", temporary + zero + c + "\n"},
        {"a name with a slash", temporary + zero + c + "echt/lied.voc\n"},
        {"a name going up", temporary + zero + c + "../lied.voc\n"},
        {"the name '.'", temporary + zero + c + ".\n"},
        {"the name '..'", temporary + zero + c + "..\n"},
        {"the temporary file itself", temporary + zero + c + ".tonspindel-save-00\n"},
        {"another temporary name", temporary + zero + c + ".tonspindel-save-01\n"},
        {"two zero bytes", temporary + zero + c + "lied.voc" + zero + "\n"},
        {"no newline at the end", temporary + zero + c + "lied.voc"},
        {"not a temporary name", real_dir + "/lied.voc" + zero + c + "zweit.voc\n"},
        {"a relative temporary path", ".tonspindel-save-00" + zero + c + "lied.voc\n"},
        {"a target that is a link", temporary + zero + c + "verweis.voc\n"},
        {"a target that is a directory", temporary + zero + c + "echt\n"},
        {"a target that is missing", temporary + zero + c + "fehlt.voc\n"},
        {"a temporary file that is a link", other_temporary + zero + c + "lied.voc\n"},
        {"a directory reached through a link",
         save_temporary_path(real_dir + "/verweis", 0) + zero + c + "lied.voc\n"},
        {"too long", std::string(5000, '/') + temporary + zero + c + "lied.voc\n"},
    };
    // Everything is put back before each case. Each regular file holds a byte of its own, so a
    // copy in any direction would show which file it came from.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        write_file_bytes("lied.voc", {1});
        write_file_bytes("zweit.voc", {2});
        write_file_bytes(temporary, {3});
        write_file_bytes("echt/lied.voc", {4});
        write_file_bytes("echt/.tonspindel-save-00", {5});
        // A link cannot be created over an existing name, hence the removal first.
        fs::remove("verweis.voc");
        fs::create_symlink(real_dir + "/zweit.voc", "verweis.voc");
        fs::remove(other_temporary);
        fs::create_symlink(real_dir + "/zweit.voc", other_temporary);
        write_file_bytes(save_journal_file, bytes_of(k.journal));
        recover_interrupted_save();
        // A refused journal has to go too, or the next start would meet it again.
        EXPECT_FALSE(file_exists(save_journal_file));
        EXPECT_EQ(read_file_bytes("lied.voc"), (Bytes{1}));
        EXPECT_EQ(read_file_bytes("zweit.voc"), (Bytes{2}));
        // The temporary path in a malformed journal proves nothing about who owns the file, so it
        // is not deleted on the journal's word.
        EXPECT_EQ(read_file_bytes(temporary), (Bytes{3}));
        EXPECT_EQ(read_file_bytes("echt/lied.voc"), (Bytes{4}));
        EXPECT_EQ(read_file_bytes("echt/.tonspindel-save-00"), (Bytes{5}));
        EXPECT_TRUE(fs::is_symlink("verweis.voc"));
        EXPECT_TRUE(fs::is_symlink(other_temporary));
        EXPECT_TRUE(fs::is_directory("echt"));
    }
}
