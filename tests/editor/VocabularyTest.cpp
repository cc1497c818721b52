/*
 * Checks the spelling vocabulary at three levels: a word list built from bytes, the shared list
 * that a background thread loads, and the Voc.dat shipped with the program. For the shared list,
 * VocReady() both answers and requests a load, so the tests call it, wait with VocJoinLoader(),
 * and then look at the words and at the notices collected by the recorder. Adding changes the list
 * in memory, and VocSave() puts it on disk. Words are single-byte Windows-1251 text, which is why
 * Cyrillic ones appear as escapes.
 */
#include "editor/Vocabulary.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/Messages.h"
#include "platform/FileOps.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// ------------------------------------------------------------ the word list

TEST(VocabularyDataTest, SortsLinesOfAnyEndingAndFindsWordsInAnyCase) {
    // CR LF, a lone CR and a lone LF all end a line here, and the last line has no ending at all.
    // Blank lines are dropped, but the chars= line stays in the list as an ordinary entry, which
    // makes the count 5.
    const VocabularyData list("zebra\r\nApple\nchars=abcdefghijklmnopqrstuvwxyz\rmango\r\n\r\n\n"
                              "\xef\xf0\xe8\xe2\xe5\xf2"); // привет
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Word(0), "Apple");
    EXPECT_EQ(list.Word(1), "chars=abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(list.Word(2), "mango");
    EXPECT_EQ(list.Word(3), "zebra");
    EXPECT_TRUE(list.Contains("apple"));
    EXPECT_TRUE(list.Contains("APPLE"));
    EXPECT_TRUE(list.Contains("ZeBrA"));
    EXPECT_TRUE(list.Contains("\xcf\xd0\xc8\xc2\xc5\xd2")); // ПРИВЕТ
    EXPECT_FALSE(list.Contains("appl"));
    EXPECT_FALSE(list.Contains("apples"));
    EXPECT_FALSE(list.Contains(""));
    // Writing the list back gives sorted lines, each ended by CR LF whatever the input used, so
    // the alphabet line survives a save.
    EXPECT_EQ(list.FileText(), "Apple\r\nchars=abcdefghijklmnopqrstuvwxyz\r\nmango\r\nzebra\r\n"
                               "\xef\xf0\xe8\xe2\xe5\xf2\r\n");
}

TEST(VocabularyDataTest, AlphabetLineNamesTheLetters) {
    // The key is matched in any case, but the letters after it are taken exactly: x and A are not
    // letters although X and a are. The equals sign is not part of the alphabet either.
    const VocabularyData list("word\r\nCHARS=abcXYZ\r\n");
    for (unsigned char c : std::string("abcXYZ"))
        EXPECT_TRUE(list.IsLetter(c)) << c;
    for (unsigned char c : std::string("dAxz=-' \xef"))
        EXPECT_FALSE(list.IsLetter(c)) << c;
}

TEST(VocabularyDataTest, LatinAlphabetLeavesOtherScriptsUnchecked) {
    const VocabularyData list("chars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    // In Windows-1251 these bytes are the Cyrillic letters apart from the two forms of ё.
    for (int c = 0xC0; c <= 0xFF; ++c)
        EXPECT_FALSE(list.IsLetter(static_cast<unsigned char>(c)));
}

struct OddFile {
    const char* name;
    std::string bytes;
};

class OddVocabularyFiles : public testing::TestWithParam<OddFile> {};

// Empty, binary or alphabet-less files load as lists without letters, so the
// spelling checker finds no words in them and marks nothing.
TEST_P(OddVocabularyFiles, LoadWithoutLetters) {
    const VocabularyData list(GetParam().bytes);
    for (int c = 0; c < 256; ++c)
        ASSERT_FALSE(list.IsLetter(static_cast<unsigned char>(c))) << c;
}

// GoogleTest finds this overload by argument type and prints the short name in failure messages,
// rather than the 100000 bytes of the binary case.
void PrintTo(const OddFile& file, std::ostream* out) {
    *out << file.name;
}

std::string BinaryBytes() {
    std::string bytes;
    // The product wraps as unsigned arithmetic and its top byte is kept, so the bytes look
    // irregular yet are the same on every run.
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>(i * 2654435761u >> 24);
    return bytes;
}

// The key must be followed directly by the equals sign: a bare "chars", "chars =" and "char=" all
// define no letters. The name function replaces spaces because GoogleTest accepts only letters,
// digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(, OddVocabularyFiles,
                         testing::Values(OddFile{"empty", ""}, OddFile{"binary", BinaryBytes()},
                                         OddFile{"no alphabet", "one\r\ntwo\r\nchars\r\n"},
                                         OddFile{"alphabet misspelt", "chars =abc\r\nchar=abc"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(VocabularyDataTest, AddingKeepsTheOrderAndTheOriginal) {
    const VocabularyData base("b\r\nd\r\n");
    // Adding builds a second list from the first, so a holder of the old list sees no change. C
    // lands between b and d because the order ignores case; by byte value it would come before b.
    const VocabularyData added(base, "C");
    EXPECT_EQ(added.FileText(), "b\r\nC\r\nd\r\n");
    EXPECT_EQ(base.FileText(), "b\r\nd\r\n");
    EXPECT_TRUE(added.Contains("c"));
    EXPECT_FALSE(base.Contains("c"));
}

// ------------------------------------------------------- the shared vocabulary

struct Recorder {
    // Guards both vectors, since the notifier that fills them can run on the loader thread.
    std::mutex mutex;
    std::vector<VocNotice> notices;
    std::vector<std::thread::id> threads;

    // Returns a copy made under the lock, so the caller can examine it while further notices
    // arrive.
    std::vector<VocNotice> Notices() {
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    }
};

class VocabularyTest : public testing::Test {
protected:
    void SetUp() override {
        // Makes the scratch folder the program folder, so that Voc.dat is looked up there and each
        // test begins without one.
        SetProgramDir(folder.ProgramPath());
        recorder = std::make_shared<Recorder>();
        // The lambda holds its own shared_ptr, so the recorder stays alive for as long as the
        // notifier does, even past the fixture.
        SetVocNotifier([r = recorder](const VocNotice& notice) {
            std::lock_guard<std::mutex> lock(r->mutex);
            r->notices.push_back(notice);
            r->threads.push_back(std::this_thread::get_id());
        });
    }
    // Runs before the fixture's members are destroyed, so the vocabulary is shut down while the
    // scratch folder still exists.
    void TearDown() override { VocShutdown(); }

    // Starts a load and waits for it.
    bool Load() {
        // The first VocReady() starts the load when there is no list yet, and the last one reports
        // the outcome. After a failed load that last call is itself a new request.
        if (VocReady())
            return true;
        VocJoinLoader();
        return VocReady();
    }

    ScratchFolder folder;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(VocabularyTest, WithoutAFileNothingLoadsAndNothingIsReported) {
    // A file that does not exist counts as having no vocabulary, not as an error: queries answer
    // false and no notice is posted.
    EXPECT_FALSE(VocReady());
    VocJoinLoader();
    EXPECT_FALSE(VocLoading());
    EXPECT_FALSE(IsLetter('a'));
    EXPECT_FALSE(VocContains("word"));
    EXPECT_TRUE(recorder->Notices().empty());
    // Each request tries again.
    EXPECT_FALSE(VocReady());
    // Waits for the retry to finish before the file is written, so it cannot come upon a
    // half-written file and Load() begins with a fresh request.
    VocJoinLoader();
    folder.Write("Voc.dat", "word\r\nchars=dorw\r\n");
    EXPECT_TRUE(Load());
}

TEST_F(VocabularyTest, LoadsOnTheLoaderThreadAndPostsOneNotice) {
    folder.Write(
        "Voc.dat",
        "Hello\r\nworld\r\nchars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    EXPECT_FALSE(VocReady());
    // Many requests while the first one runs start no second loader.
    for (int i = 0; i < 100; ++i)
        VocReady();
    VocJoinLoader();
    ASSERT_TRUE(VocReady());
    EXPECT_FALSE(VocLoading());
    EXPECT_TRUE(VocContains("HELLO"));
    EXPECT_TRUE(VocContains("World"));
    EXPECT_FALSE(VocContains("wor"));
    EXPECT_TRUE(IsLetter('Q'));
    EXPECT_FALSE(IsLetter('1'));
    // Two words plus the chars= line.
    EXPECT_EQ(VocCount(), 3);
    const std::vector<VocNotice> notices = recorder->Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, VocNotice::Kind::Loaded);
    // The notifier is called on the loader thread, so a handler must not assume it runs on the
    // thread that asked for the load.
    EXPECT_NE(recorder->threads[0], std::this_thread::get_id());
}

TEST_F(VocabularyTest, LoadingIsSetBeforeTheThreadRuns) {
    folder.Write("Voc.dat", "a\r\n");
    // The load may already be over by the next check, so either state is accepted: still loading,
    // or finished with its one word. Neither being true would mean that a request had gone
    // unnoticed.
    EXPECT_FALSE(VocReady());
    // Right after the call, before the thread had a chance to start reading.
    EXPECT_TRUE(VocLoading() || VocCount() == 1);
    VocJoinLoader();
    EXPECT_FALSE(VocLoading());
}

TEST_F(VocabularyTest, UnreadableFileIsReportedAndNothingIsLoaded) {
    // A folder under the file's name forces a read error, which is reported, unlike a file that
    // does not exist.
    ASSERT_TRUE(platform::CreateFolder(folder.ProgramPath("Voc.dat"))); // opens, cannot be read
    EXPECT_FALSE(VocReady());
    VocJoinLoader();
    EXPECT_EQ(VocCount(), 0);
    const std::vector<VocNotice> notices = recorder->Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, VocNotice::Kind::Failed);
    EXPECT_NE(notices[0].message.View().find("Voc.dat"), std::string_view::npos)
        << notices[0].message.c_str();
    const LString shown = VocLoadFailedText(notices[0]);
    // The text shown to the user must contain the notice's own message, which names the file.
    EXPECT_NE(shown.View().find(notices[0].message.View()), std::string_view::npos);
    EXPECT_FALSE(VocReady()); // tries again, stays idle
    VocJoinLoader();
    EXPECT_FALSE(VocReady());
}

TEST_F(VocabularyTest, AddedWordIsSavedAndFoundAfterReloading) {
    folder.Write("Voc.dat", "beta\r\nchars=abcdefghijklmnopqrstuvwxyz\r\nalpha\r\n");
    ASSERT_TRUE(Load());
    EXPECT_TRUE(VocAdd("Gamma"));
    // VocAdd() returns false and changes nothing for a word already present in any case, for an
    // empty word, and for one holding a line break, which would turn into two entries in the file.
    EXPECT_FALSE(VocAdd("GAMMA"));
    EXPECT_FALSE(VocAdd("alpha"));
    EXPECT_FALSE(VocAdd(""));
    EXPECT_FALSE(VocAdd("two\r\nlines"));
    EXPECT_TRUE(VocContains("gamma"));
    VocSave();
    EXPECT_EQ(folder.Read("Voc.dat"),
              "alpha\r\nbeta\r\nchars=abcdefghijklmnopqrstuvwxyz\r\nGamma\r\n");
    // The backup holds the former file byte for byte, still in its unsorted order.
    EXPECT_EQ(folder.Read("Voc.dat.bak"), "beta\r\nchars=abcdefghijklmnopqrstuvwxyz\r\nalpha\r\n");

    // Dropping the list in memory ensures that the word found below was read back from disk.
    VocUnload();
    EXPECT_FALSE(VocContains("gamma"));
    ASSERT_TRUE(Load());
    EXPECT_TRUE(VocContains("GAMMA"));
}

TEST_F(VocabularyTest, AddingOrSavingWithoutAListIsRefused) {
    folder.Write("Voc.dat", "keep\r\n");
    // With no list loaded there is nothing valid to add to or write, so both calls throw and the
    // file stays as it was, without a backup being made.
    EXPECT_THROW(VocAdd("word"), Exception);
    EXPECT_THROW(VocSave(), Exception);
    EXPECT_EQ(folder.Read("Voc.dat"), "keep\r\n");
    EXPECT_FALSE(folder.Exists("Voc.dat.bak"));
}

// Fails only the flush to disk and leaves the other file operations as inherited, so a save gets
// as far as writing before it breaks.
class FailingSync : public platform::FileOps {
public:
    int Fsync(int fd) override {
        errno = EIO;
        return -1;
    }
};

TEST_F(VocabularyTest, FailedSaveKeepsTheOldFile) {
    folder.Write("Voc.dat", "old\r\n");
    ASSERT_TRUE(Load());
    VocAdd("new");
    FailingSync failing;
    {
        // The failing operations are in force only inside this block; the save after it uses the
        // normal ones again.
        platform::ScopedFileOps scoped(failing);
        EXPECT_THROW(VocSave(), EDos);
    }
    EXPECT_EQ(folder.Read("Voc.dat"), "old\r\n");
    // A failed save leaves neither a temporary file nor a backup behind.
    EXPECT_EQ(folder.List(), std::vector<std::string>{"Voc.dat"});
    // The added word is still in memory after the failure, so simply saving again writes it.
    VocSave();
    EXPECT_EQ(folder.Read("Voc.dat"), "new\r\nold\r\n");
}

TEST_F(VocabularyTest, UnloadDuringALoadIsNotUndoneByIt) {
    std::string words;
    // A long list makes it likely that VocUnload() arrives while the loader is still at work.
    for (int i = 0; i < 200000; ++i)
        words += "word" + std::to_string(i) + "\r\n";
    folder.Write("Voc.dat", words);
    for (int round = 0; round < 5; ++round) {
        EXPECT_FALSE(VocReady());
        VocUnload();
        VocJoinLoader();
        // The loader's result must be thrown away if the vocabulary was unloaded meanwhile;
        // otherwise the words would reappear after the join.
        EXPECT_EQ(VocCount(), 0) << round;
    }
    // An unload cancels only the load it interrupted, so a later request fills the list as usual.
    EXPECT_TRUE(Load());
    EXPECT_EQ(VocCount(), 200000);
}

// ------------------------------------------------ the vocabulary we ship

class ShippedVocabulary : public testing::Test {
protected:
    // Reads and parses the large file once for the whole suite. The tests share the result and
    // only read it.
    static void SetUpTestSuite() {
        LString text;
        ASSERT_TRUE(
            platform::ReadWholeFile(platform::FromNativePath(ZIMRA_BIN_DIR "/Voc.dat"), text));
        bytes = text.ToStdString();
        list = std::make_unique<VocabularyData>(bytes);
    }
    static void TearDownTestSuite() { list.reset(); }

    static std::string bytes;
    static std::unique_ptr<VocabularyData> list;
};
std::string ShippedVocabulary::bytes;
std::unique_ptr<VocabularyData> ShippedVocabulary::list;

TEST_F(ShippedVocabulary, HasEnglishAndRussianWordsAndBothAlphabets) {
    EXPECT_GT(list->Count(), 150000);
    // The apostrophe is not a letter, so "don't" reaches the dictionary as "don" and "t". Those
    // pieces therefore have to be entries, or ordinary contractions would be marked.
    for (const char* word : {"hello", "World", "THE", "spelling", "aardvark", "don", "isn", "t"})
        EXPECT_TRUE(list->Contains(word)) << word;
    EXPECT_TRUE(list->Contains("\xef\xf0\xe8\xe2\xe5\xf2")); // привет
    EXPECT_TRUE(list->Contains("\xd2\xc5\xca\xd1\xd2"));     // ТЕКСТ
    EXPECT_TRUE(list->Contains("\xb8\xeb\xea\xe0"));         // ёлка
    EXPECT_FALSE(list->Contains("qzxvw"));
    EXPECT_FALSE(list->Contains("don't")); // split at the apostrophe
    // The ends of each alphabet stand for the rest. Both forms of ё, 0xB8 and 0xA8, are listed
    // because they lie outside the 0xC0 to 0xFF run of the other Cyrillic letters.
    for (unsigned char c : std::string("azAZ\xe0\xff\xc0\xdf\xb8\xa8"))
        EXPECT_TRUE(list->IsLetter(c)) << static_cast<int>(c);
    for (unsigned char c : std::string("'-0 \xb9"))
        EXPECT_FALSE(list->IsLetter(c)) << static_cast<int>(c);
}

TEST_F(ShippedVocabulary, IsSortedByTheProgramComparatorWithCrLfLines) {
    // Without two bytes the subtraction below would wrap around and substr would throw.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    size_t lines = 0;
    std::string_view previous;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string_view line(bytes.data() + start, end - start);
        // The split is at CR LF pairs, so this catches a lone CR or LF left inside a line.
        ASSERT_EQ(line.find_first_of("\r\n"), std::string_view::npos);
        ASSERT_FALSE(line.empty());
        if (lines) {
            // Strictly less, so two entries that differ only in case fail as well as entries out
            // of order. The comparison is the program's own, which the file's order has to match.
            ASSERT_LT(CompareNoCase(previous, line), 0) << line;
        }
        previous = line;
        ++lines;
        start = end + 2;
    }
    // Equal numbers show that loading neither dropped a line nor split one.
    EXPECT_EQ(static_cast<int>(lines), list->Count());
}

} // namespace

namespace {

// A returned text equal to its key is taken as a sign that the message file has no entry for it,
// so both languages have to define both keys.
TEST(VocabularyMessagesTest, BothMessageFilesHoldTheVocabularyTexts) {
    for (const char* file : {"/data/english.mes", "/data/russian.mes"}) {
        LoadMessages(platform::FromNativePath(std::string(ZIMRA_SOURCE_DIR) + file));
        for (const char* key : {"VocLoadFailed", "VocNotLoaded"})
            EXPECT_NE(MesName(key), key) << file << " " << key;
    }
}

} // namespace
