/*
 * Checks the C-style file functions for modes, positions, sharing, refusals and attributes against
 * a real file. Before each test the fixture writes ten digits into a scratch folder, and the tests
 * reach that file by its UTF-16 name. `Kelp::File` owns what `kelp_file_open` returns and closes
 * it when it goes out of scope. Tests that look at the contents therefore close the file first, by
 * a block or an explicit close. Return values differ in sense: a seek answers 0 for success, a
 * close or an info query 1.
 */
#include "shared/os/file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_folder.h"

namespace {

class FileTest : public testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the digits are in the file before
  // a test opens it.
  void SetUp() override { std::ofstream(path_, std::ios::binary) << "0123456789"; }

  Kelp::File Open(const char16_t* mode) const { return Kelp::File(kelp_file_open(name_.c_str(), mode)); }

  // Reads a single line, which is the whole file as long as nobody writes a line break.
  std::string Contents() const {
    std::string text;
    std::getline(std::ifstream(path_, std::ios::binary), text);
    return text;
  }

  // The order matters: each member is initialised from the one before it, and the folder is
  // destroyed last.
  const ScratchFolder folder_;
  const std::filesystem::path path_ = folder_ / "picture.yuv";
  const std::u16string name_ = path_.u16string();
};

TEST_F(FileTest, ModeDecidesRightsPositionAndTruncation) {
  const struct {
    const char16_t* mode;
    const char* afterWriting;
    bool reads;
  } cases[] = {{u"rb", "0123456789", true}, {u"r+b", "ab23456789", true}, {u"a+b", "0123456789ab", true},
               {u"wb", "ab", false},        {u"w+", "ab", true},          {u"ar", "ab23456789", true}};
  // An "r" outranks the "a" in "ar": writing starts at the front and not at the end.
  for (const auto& [mode, afterWriting, reads] : cases) {
    SCOPED_TRACE(std::filesystem::path(mode));
    // The case before may have changed or truncated the file, so the ten digits are written anew.
    SetUp();
    Kelp::File file = Open(mode);
    ASSERT_TRUE(file);
    // Holds for the truncating modes too, so the size is the one from before the truncation.
    EXPECT_EQ(file->size, 10u);
    kelp_file_write("ab", 1, 2, file.get());
    char byte;
    // Back at the start there is a byte to read in every case, so an answer of 0 below means a
    // missing right and not the end of the file.
    EXPECT_EQ(kelp_file_seek(file.get(), 0, Kelp::kSeekStart), 0);
    EXPECT_EQ(kelp_file_read(&byte, 1, 1, file.get()), reads ? 1u : 0u);
    // `release` hands over the ownership; otherwise the destructor would close the file a second
    // time.
    EXPECT_EQ(kelp_file_close(file.release()), 1);
    EXPECT_EQ(Contents(), afterWriting);
  }
}

TEST_F(FileTest, AppendingOnlyStartsAtTheEnd) {
  constexpr int32_t kAnyOtherOrigin = 7;
  {
    const Kelp::File file = Open(u"a+b");
    // From the end, -4 leads to position 6. An unknown origin counts from the current position, so
    // -2 leads to 4. The refused seek leaves it there, and the four letters replace the digits 4
    // to 7.
    EXPECT_EQ(kelp_file_seek(file.get(), -4, Kelp::kSeekEnd), 0);
    EXPECT_EQ(kelp_file_seek(file.get(), -2, kAnyOtherOrigin), 0);
    EXPECT_EQ(kelp_file_seek(file.get(), -1, Kelp::kSeekStart), 1);
    EXPECT_EQ(kelp_file_write("abcd", 2, 2, file.get()), 2u);
  }
  EXPECT_EQ(Contents(), "0123abcd89");
}

TEST_F(FileTest, CountsWholeElementsAndSeeksBeyondFourGigabytes) {
  const Kelp::File file = Open(u"rb");
  char buffer[20];
  EXPECT_EQ(kelp_file_read(buffer, 0, 5, file.get()), 0u);
  // The product wraps around to 2, so without a check for overflow this would read two bytes.
  EXPECT_EQ(kelp_file_read(buffer, SIZE_MAX / 2 + 2, 2, file.get()), 0u);
  EXPECT_EQ(kelp_file_read(buffer, 4, 5, file.get()), 2u);

  constexpr int64_t kFar = int64_t{1} << 32;
  // A seek past the end succeeds. If the offset were cut to 32 bits it would be 3, and the next
  // read would find a byte.
  EXPECT_EQ(kelp_file_seek(file.get(), kFar + 3, Kelp::kSeekStart), 0);
  EXPECT_EQ(kelp_file_read(buffer, 1, 1, file.get()), 0u);
  EXPECT_EQ(kelp_file_seek(file.get(), -kFar, Kelp::kSeekCurrent), 0);
  EXPECT_EQ(kelp_file_read(buffer, 1, 1, file.get()), 1u);
  EXPECT_EQ(buffer[0], '3');
}

TEST_F(FileTest, OnlyReadersShareAFile) {
  {
    const Kelp::File reader = Open(u"rb");
    EXPECT_TRUE(Open(u"rb"));
    // The refusal must come before the truncation, as the untouched contents show below.
    EXPECT_FALSE(Open(u"wb"));
  }
  EXPECT_EQ(Contents(), "0123456789");
  const Kelp::File writer = Open(u"a+b");
  EXPECT_FALSE(Open(u"rb"));
}

TEST_F(FileTest, RefusesWhatCannotBeOpened) {
  EXPECT_FALSE(kelp_file_open((folder_ / "missing").u16string().c_str(), u"r+b"));
  EXPECT_FALSE(kelp_file_open((folder_ / ".").u16string().c_str(), u"rb"));
  EXPECT_FALSE(kelp_file_open(nullptr, u"wb"));
  EXPECT_FALSE(Open(nullptr));
  EXPECT_FALSE(Open(u"b"));
  EXPECT_EQ(kelp_file_write("a", 1, 1, nullptr), 0u);
  EXPECT_EQ(kelp_file_seek(nullptr, 0, Kelp::kSeekStart), 1);
  EXPECT_EQ(kelp_file_close(nullptr), 0);
}

TEST_F(FileTest, InfoAddsAttributesAndATemporaryFileGoesWhenClosed) {
  uint64_t size = 0;
  // A bit set beforehand shows that the function adds to the attributes instead of replacing them.
  uint32_t attributes = 0x100;
  EXPECT_EQ(kelp_file_info((folder_ / ".").u16string().c_str(), nullptr, &attributes), 1);
  EXPECT_EQ(attributes, 0x100u | Kelp::kFileDirectory);
  EXPECT_EQ(kelp_file_info(name_.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(kelp_file_info(name_.c_str(), &size, nullptr), 1);
  EXPECT_EQ(size, 10u);
  // The temporary `File` is closed at the end of this statement, with the flag set, and that
  // removes the file.
  Open(u"rb")->temporary = true;
  EXPECT_EQ(kelp_file_info(name_.c_str(), &size, nullptr), 0);
}

#ifndef _WIN32
TEST_F(FileTest, NamesBecomeUtf8) {
  const std::u16string folder = (folder_ / "").u16string();
  // The three characters take two, three and four bytes in UTF-8, and the last is a surrogate pair
  // in UTF-16. Half a pair, as below, has no UTF-8 form and is refused.
  EXPECT_TRUE(Kelp::File(kelp_file_open((folder + u"\u00e9\u20ac\U0001f3ac").c_str(), u"wb")));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xac"));
  EXPECT_FALSE(Kelp::File(kelp_file_open((folder + u'\xd800').c_str(), u"wb")));
}
#endif

}  // namespace
